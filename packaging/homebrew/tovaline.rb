# Homebrew formula for tovaline, for a tap (Formula/tovaline.rb). `tools/release.sh VERSION
# BASE_URL` writes the copy to publish to dist/tovaline.rb, with `homepage` the project's
# (HOMEPAGE_URL in project() of CMakeLists.txt), `url` naming the release's archive and `sha256`
# its checksum; in the project's own copy (packaging/homebrew) all three are placeholders.
class Tovaline < Formula
  desc "Keep Homebrew packages current with one prompt a day"
  homepage "https://example.invalid/HOMEPAGE_URL"
  url "https://example.invalid/tovaline/tovaline-VERSION.tar.gz"
  sha256 "0000000000000000000000000000000000000000000000000000000000000000"
  license "MIT"

  depends_on "boost" => :build
  depends_on "cmake" => :build
  depends_on "utf8proc"

  def install
    # Every dependency comes from the formulae above: the build downloads nothing. Of Boost it
    # compiles the headers alone, and std_cmake_args' BUILD_TESTING=OFF leaves the tests out.
    # Completions are generated below by Homebrew's own helper rather than by the build.
    args = %w[
      -DTOVALINE_STATIC=OFF
      -DTOVALINE_COMPLETIONS=OFF
    ]
    system "cmake", "-S", ".", "-B", "build", *args, *std_cmake_args
    system "cmake", "--build", "build"
    # bin/tovaline and the manual page share/man/man1/tovaline.1
    system "cmake", "--install", "build"

    generate_completions_from_executable(bin/"tovaline", "--generate-completion-script")
  end

  def caveats
    <<~EOS
      To check for updates once a day, start tovaline from your shell's start-up file,
      in interactive shells on a terminal only. For zsh, add to ~/.zshrc:
        if [[ -o interactive && -t 0 && -t 1 ]] && command -v tovaline >/dev/null; then
          tovaline
        fi
      `man tovaline` has the lines for bash and fish.
    EOS
  end

  test do
    # A stand-in for brew, found first on PATH: it notes each request in brew-calls and answers
    # `brew outdated --json=v2` with the report in brew-report, failing while there is none.
    (testpath/"bin").mkpath
    (testpath/"bin/brew").write <<~SH
      #!/bin/sh
      echo "$*" >>"#{testpath}/brew-calls"
      if [ "$*" = "outdated --json=v2" ] && [ -f "#{testpath}/brew-report" ]; then
        exec cat "#{testpath}/brew-report"
      fi
      exit 1
    SH
    chmod 0755, testpath/"bin/brew"
    ENV.prepend_path "PATH", testpath/"bin"
    # The record file of Linux, and the lock beside it, are kept here. On macOS neither moves:
    # the record is the user's domain (below) and the lock lies in the user's own temporary
    # directory, confstr(_CS_DARWIN_USER_TEMP_DIR), whatever TMPDIR says.
    ENV["XDG_STATE_HOME"] = testpath.to_s

    # What writes no record, on every system.
    assert_match "USAGE: tovaline [--force]", shell_output("#{bin}/tovaline --help")
    assert_match "Usage: tovaline [--force]", shell_output("#{bin}/tovaline --bogus 2>&1", 64)
    assert_match "#compdef tovaline", shell_output("#{bin}/tovaline --generate-completion-script zsh")
    # A brew that gives no report: the error, and nothing recorded.
    assert_equal "Error: failed to run brew\n", shell_output("#{bin}/tovaline --force 2>&1", 1)
    assert_path_exists man1/"tovaline.1"
    assert_path_exists zsh_completion/"_tovaline"

    # On macOS the record is the user-defaults domain tovaline, which the preferences daemon
    # serves whatever HOME and CFFIXED_USER_HOME say: a run that recorded the day there would mark
    # the user's own day as checked. The daily flow is tested on Linux alone, where the record is
    # a file under XDG_STATE_HOME.
    if OS.linux?
      (testpath/"brew-report").write '{"formulae":[],"casks":[]}'
      assert_equal "No updates available\n", shell_output("#{bin}/tovaline --force")
      # The day is recorded: a second run the same day does nothing and asks brew nothing.
      calls = (testpath/"brew-calls").read
      assert_empty shell_output(bin/"tovaline")
      assert_equal calls, (testpath/"brew-calls").read

      # One outdated formula, and the question answered no: brew upgrade is not run. Homebrew's
      # Pathname#write refuses to overwrite, so the first report goes first.
      (testpath/"brew-report").delete
      (testpath/"brew-report").write <<~JSON
        {"formulae":[{"name":"wget","installed_versions":["1.25.0"],"current_version":"1.25.0_1",
          "pinned":false,"pinned_version":null}],"casks":[]}
      JSON
      assert_equal "1 formula update\n\nInstall updates? [Y/N] ",
                   pipe_output("#{bin}/tovaline --force", "n\n", 0)
      assert_equal "#{calls}outdated --json=v2\n", (testpath/"brew-calls").read
    end
  end
end
