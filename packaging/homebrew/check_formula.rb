# Runs the formula's `test do` block as on macOS (and, with --build, its `install` method first)
# outside Homebrew, for what Homebrew itself cannot run here: the block's macOS branch on Linux,
# and the build from the release's archive that the release test makes, with no network and no
# git. Homebrew runs the rest under tools/formula-check.sh. Only the few parts of Homebrew's
# formula interface that tovaline.rb uses are stood in for here, with Homebrew's documented
# behaviour; the assertions are Minitest's, as in Homebrew.
#
#   ruby check_formula.rb FORMULA --prefix DIR                 # test an installed prefix
#   ruby check_formula.rb FORMULA --build TREE --prefix DIR     # build TREE in place, then test
#
# --build builds TREE in place, as Homebrew builds the release archive it has unpacked.
#
# The test block runs as on macOS (OS.mac? true), with a binary that keeps its record in a file
# on Linux (every build but the preferences one, for testing only): that run must leave no record
# file behind. On a Mac the block's macOS branch is the one that runs anyway, and the user's own
# domain must read the same after it as before (`defaults export`, which writes nothing).
#
# Prints "formula test passed" and exits 0, or prints the failure and exits 1.

require "English"
require "fileutils"
require "minitest"
require "optparse"
require "pathname"
require "tmpdir"

# Homebrew's Pathname#write: it makes the directory, and refuses to write over a file but to
# append to it, so that a test that writes a file twice fails here as it does there.
module WriteRefusesToOverwrite
  def write(content, offset = nil, **options)
    if exist? && offset.nil? && !options[:mode].to_s.match?(/\Aa\+?\z/)
      raise "Will not overwrite #{self}"
    end

    dirname.mkpath
    offset.nil? ? super(content, **options) : super
  end
end
Pathname.prepend(WriteRefusesToOverwrite)

# The subset of Homebrew's Formula class that tovaline.rb relies on.
class Formula
  include Minitest::Assertions
  attr_accessor :assertions

  class << self
    attr_reader :test_block

    # Metadata and dependencies are Homebrew's business, not this check's.
    %i[desc homepage url sha256 license head bottle depends_on].each do |name|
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
  parser.on("--build TREE") { |value| options[:tree] = File.expand_path(value) }
end.parse!
usage = "usage: check_formula.rb FORMULA --prefix DIR [--build TREE]"
formula_file = ARGV.fetch(0) { abort usage }
abort "--prefix is required" unless options[:prefix]

load File.expand_path(formula_file)
formula_class = ObjectSpace.each_object(Class).find { |c| c < Formula }
abort "#{formula_file} defines no formula" unless formula_class
formula = formula_class.new(File.basename(formula_file, ".rb"), options[:prefix])

# The user's own domain on a Mac, read and never written, to show that the test left it as it was.
def user_domain
  IO.popen(%w[defaults export tovaline -], err: File::NULL, &:read)
end

on_a_mac = RUBY_PLATFORM.include?("darwin")
begin
  Dir.chdir(options[:tree]) { formula.install } if options[:tree]
  OS.current = :macos
  domain_before = user_domain if on_a_mac
  formula.run_test do |testpath|
    records = Dir.glob("**/tovaline.json", File::FNM_DOTMATCH, base: testpath.to_s)
    formula.flunk "the test left a record behind: #{records.join(", ")}" unless records.empty?
    formula.flunk "the test changed the user's domain tovaline" if on_a_mac && user_domain != domain_before
  end
rescue Minitest::Assertion, RuntimeError => e
  warn "formula test failed (as on macOS): #{e.message}"
  exit 1
end
puts "formula test passed (#{formula.assertions} assertions, as on macOS)"
