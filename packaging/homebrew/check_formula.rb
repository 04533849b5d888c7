# Runs the formula's `test do` block (and, with --install or --build, its `install` method)
# outside Homebrew, on any machine with Ruby, so that the formula's logic is checked where
# Homebrew is not available. Only the few parts of Homebrew's formula interface that tovaline.rb
# uses are stood in for here, with Homebrew's documented behaviour; the assertions are Minitest's,
# as in Homebrew.
#
#   ruby check_formula.rb FORMULA --prefix DIR                 # test an installed prefix
#   ruby check_formula.rb FORMULA --install SOURCE --prefix DIR # build SOURCE, then test
#   ruby check_formula.rb FORMULA --build TREE --prefix DIR     # build TREE in place, then test
#
# --install builds the committed tree of the git work tree SOURCE (as `git archive HEAD`, like a
# release archive) in a temporary directory, so the work tree itself is left untouched; --build
# builds TREE in place, as Homebrew builds the release archive it has unpacked.
#
# The test block runs once as on the system it runs on and, on Linux, once more as on macOS
# (OS.mac? true), so that the macOS branch runs here too: with a Linux binary that keeps its
# record in a file (every build but the preferences one, for testing only), that run must leave no
# record file behind. On a Mac it runs as on macOS only, since the Linux branch would record the
# day in the user's own domain there, and the domain must read the same after it as before
# (`defaults export`, which writes nothing).
#
# Prints "formula test passed" and exits 0, or prints the failure and exits 1.

require "English"
require "fileutils"
require "minitest"
require "optparse"
require "pathname"
require "tmpdir"

# The subset of Homebrew's Formula class that tovaline.rb relies on.
class Formula
  include Minitest::Assertions
  attr_accessor :assertions

  class << self
    attr_reader :test_block

    # Metadata and dependencies are Homebrew's business, not this check's.
    %i[desc homepage url sha256 license head depends_on].each do |name|
      define_method(name) { |*_args, **_options| nil }
    end

    def test(&block)
      @test_block = block
    end
  end

  # Minitest has it from 5.13 on; macOS's ruby 2.6 comes with 5.11.
  unless method_defined?(:assert_path_exists)
    def assert_path_exists(path, message = nil)
      assert File.exist?(path), message || "Expected path '#{path}' to exist"
    end
  end

  attr_reader :prefix, :testpath

  def initialize(name, prefix)
    @name = name
    @prefix = Pathname(prefix)
    @assertions = 0
  end

  # Plain method definitions, not Ruby 3's one-line form: macOS's own ruby is 2.6.
  def bin
    prefix/"bin"
  end

  def share
    prefix/"share"
  end

  def man1
    share/"man/man1"
  end

  def bash_completion
    prefix/"etc/bash_completion.d"
  end

  def zsh_completion
    share/"zsh/site-functions"
  end

  def fish_completion
    share/"fish/vendor_completions.d"
  end

  # Homebrew's arguments for a CMake build, the trap for downloads at configure time included,
  # so that a build here warns of what Homebrew's would ("Manually-specified variables were not
  # used").
  def std_cmake_args
    %W[
      -DCMAKE_INSTALL_PREFIX=#{prefix}
      -DCMAKE_INSTALL_LIBDIR=lib
      -DCMAKE_BUILD_TYPE=Release
      -DCMAKE_FIND_FRAMEWORK=LAST
      -DCMAKE_VERBOSE_MAKEFILE=ON
      -DCMAKE_PROJECT_TOP_LEVEL_INCLUDES=#{Formula.download_trap}
      -Wno-dev
      -DBUILD_TESTING=OFF
    ]
  end

  # A dependency provider that fails every FetchContent download, as Homebrew's build forbids
  # them.
  def self.download_trap
    @download_trap ||= begin
      directory = Dir.mktmpdir("formula-cmake")
      at_exit { FileUtils.rm_rf(directory) }
      path = Pathname(directory)/"no_downloads.cmake"
      path.write <<~CMAKE
        macro(tovaline_refuse_downloads method name)
          message(FATAL_ERROR "${name} would be downloaded at configure time, "
                              "which a Homebrew build forbids")
        endmacro()
        cmake_language(SET_DEPENDENCY_PROVIDER tovaline_refuse_downloads
                       SUPPORTED_METHODS FETCHCONTENT_MAKEAVAILABLE_SERIAL)
      CMAKE
      path
    end
  end

  def system(*command)
    return if Kernel.system(*command)

    raise "failed: #{command.join(" ")}"
  end

  # Homebrew runs the executable once per shell with the shell's name as the last argument and
  # writes its standard output where that shell looks for completions.
  def generate_completions_from_executable(executable, *args, base_name: @name,
                                           shells: %i[bash zsh fish])
    places = {
      bash: bash_completion/base_name,
      zsh:  zsh_completion/"_#{base_name}",
      fish: fish_completion/"#{base_name}.fish",
    }
    shells.each do |shell|
      script = IO.popen([executable.to_s, *args, shell.to_s], &:read)
      raise "#{executable} #{args.join(" ")} #{shell} failed" unless $CHILD_STATUS.success?

      places[shell].dirname.mkpath
      places[shell].write(script)
    end
  end

  # Homebrew's shell_output: runs the command through the shell and asserts its exit status. The
  # command may be a Pathname (bin/"tovaline"), which must exist.
  def shell_output(command, result = 0)
    assert_path_exists command, "Pathname '#{command}' does not exist!" if command.is_a?(Pathname)
    output = IO.popen(["/bin/sh", "-c", command.to_s], &:read)
    assert_equal result, $CHILD_STATUS.exitstatus, "exit status of #{command}"
    output
  end

  # Homebrew's pipe_output: runs the command through the shell with `input` on its standard input
  # and asserts its exit status when one is given.
  def pipe_output(command, input = nil, result = nil)
    output = IO.popen(["/bin/sh", "-c", command.to_s], "r+") do |pipe|
      pipe.write(input) unless input.nil?
      pipe.close_write
      pipe.read
    end
    assert_equal result, $CHILD_STATUS.exitstatus, "exit status of #{command}" unless result.nil?
    output
  end

  def chmod(mode, path)
    FileUtils.chmod(mode, path)
  end

  # Runs the test block in a directory of its own, with HOME there as Homebrew sets it, and puts
  # the environment back afterwards.
  def run_test
    saved = ENV.to_h
    Dir.mktmpdir("formula-test") do |directory|
      @testpath = Pathname(directory).realpath
      ENV["HOME"] = @testpath.to_s
      Dir.chdir(@testpath) { instance_exec(&self.class.test_block) }
      yield @testpath if block_given?
    end
  ensure
    ENV.replace(saved)
  end
end

# Homebrew's OS module, answering for the system the test block takes itself to run on.
module OS
  class << self
    attr_accessor :current

    def mac?
      current == :macos
    end

    def linux?
      current == :linux
    end
  end
end

# Homebrew's ENV extension used by the test block.
def ENV.prepend_path(key, path)
  self[key] = [path.to_s, self[key]].compact.reject(&:empty?).join(File::PATH_SEPARATOR)
end

options = {}
OptionParser.new do |parser|
  parser.on("--prefix DIR") { |value| options[:prefix] = File.expand_path(value) }
  parser.on("--install SOURCE") { |value| options[:source] = File.expand_path(value) }
  parser.on("--build TREE") { |value| options[:tree] = File.expand_path(value) }
end.parse!
usage = "usage: check_formula.rb FORMULA --prefix DIR [--install SOURCE | --build TREE]"
formula_file = ARGV.fetch(0) { abort usage }
abort "--prefix is required" unless options[:prefix]
abort usage if options[:source] && options[:tree]

load File.expand_path(formula_file)
formula_class = ObjectSpace.each_object(Class).find { |c| c < Formula }
abort "#{formula_file} defines no formula" unless formula_class
formula = formula_class.new(File.basename(formula_file, ".rb"), options[:prefix])

def install_from(source, formula)
  Dir.mktmpdir("formula-build") do |directory|
    archive = IO.popen(["git", "-C", source, "archive", "--format=tar", "HEAD"], &:read)
    raise "git archive of #{source} failed" unless $CHILD_STATUS.success?

    IO.popen(["tar", "-x", "-C", directory], "w") { |tar| tar.write(archive) }
    raise "unpacking the archive of #{source} failed" unless $CHILD_STATUS.success?

    Dir.chdir(directory) { formula.install }
  end
end

# The user's own domain on a Mac, read and never written, to show that the test left it as it was.
def user_domain
  IO.popen(%w[defaults export tovaline -], err: File::NULL, &:read)
end

# The systems whose branch of the test block runs here: the macOS branch everywhere, the Linux one
# only off a Mac.
on_a_mac = RUBY_PLATFORM.include?("darwin")
systems = on_a_mac ? %i[macos] : %i[linux macos]
begin
  install_from(options[:source], formula) if options[:source]
  Dir.chdir(options[:tree]) { formula.install } if options[:tree]
  systems.each do |system|
    OS.current = system
    domain_before = user_domain if on_a_mac
    formula.run_test do |testpath|
      next unless system == :macos

      records = Dir.glob("**/tovaline.json", File::FNM_DOTMATCH, base: testpath.to_s)
      unless records.empty?
        formula.flunk "the test as on macOS left a record behind: #{records.join(", ")}"
      end
      if on_a_mac && user_domain != domain_before
        formula.flunk "the test changed the user's domain tovaline"
      end
    end
  end
rescue Minitest::Assertion, RuntimeError => e
  warn "formula test failed#{" (as on #{OS.current})" if OS.current}: #{e.message}"
  exit 1
end
puts "formula test passed (#{formula.assertions} assertions, as on #{systems.join(" and ")})"
