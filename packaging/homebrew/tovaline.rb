# Homebrew formula for tovaline, for a tap (Formula/tovaline.rb). `tools/release.sh VERSION
# BASE_URL` writes the copy to publish to dist/tovaline.rb, with `url` naming the release's archive
# and `sha256` its checksum; in the project's own copy (packaging/homebrew) both are placeholders.
class Tovaline < Formula
  desc "Keep Homebrew packages current with one prompt a day"
  homepage "https://example.invalid/tovaline"
  url "https://example.invalid/tovaline/tovaline-VERSION.tar.gz"
  sha256 "0000000000000000000000000000000000000000000000000000000000000000"

  depends_on "cmake" => :build
  depends_on "boost"
  depends_on "utf8proc"

  def install
    # Every dependency comes from the formulae above: the build downloads nothing.
    # Completions are generated below by Homebrew's own helper rather than by the build.
    args = %w[
      -DTOVALINE_STATIC=OFF
      -DTOVALINE_BUILD_TESTS=OFF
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
    # A stand-in for brew that reports nothing outdated, found first on PATH.
    (testpath/"bin").mkpath
    (testpath/"bin/brew").write <<~SH
      #!/bin/sh
      if [ "$1" = outdated ] && [ "$2" = --json=v2 ]; then
        echo '{"formulae":[],"casks":[]}'
        exit 0
      fi
      echo "unexpected: brew $*" >&2
      exit 1
    SH
    chmod 0755, testpath/"bin/brew"
    ENV.prepend_path "PATH", testpath/"bin"
    # Where the record is kept: a file under XDG_STATE_HOME on Linux, the user-defaults domain
    # tovaline on macOS, whose preferences follow CFFIXED_USER_HOME, so that the test keeps its
    # record to itself instead of marking the user's own day as checked.
    ENV["XDG_STATE_HOME"] = testpath.to_s
    ENV["CFFIXED_USER_HOME"] = testpath.to_s

    assert_equal "No updates available\n", shell_output("#{bin}/tovaline --force")
    # The day is recorded, wherever the system keeps it: a second run the same day does nothing.
    assert_empty shell_output(bin/"tovaline")

    assert_match "Usage: tovaline [--force]", shell_output("#{bin}/tovaline --bogus 2>&1", 64)
    assert_path_exists man1/"tovaline.1"
    assert_path_exists zsh_completion/"_tovaline"
  end
end
