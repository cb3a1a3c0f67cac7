"""The growth of peak memory from `12 34` to two large tokens, through a
pipe."""

from .checks import check
from .memory import peak_rss
from .sizes import MIB


def memory_growth(build, scale):
    """Prints one line: the peak RSS of each run and the difference.
    Returns False when the value was wrong."""
    token = int(256 * MIB * scale)

    def two_tokens(pipe):
        block = b"7" * MIB
        for i in range(2):
            if i:
                pipe.write(b" ")
            for _ in range(max(1, token // MIB)):
                pipe.write(block)
        pipe.write(b"\n")

    small, _ = peak_rss(build.digitsum, feed=lambda pipe: pipe.write(b"12 34\n"))
    large, output = peak_rss(build.digitsum, feed=two_tokens)
    print(f"- Peak RSS through a pipe: {small} KiB for `12 34`, {large} KiB for two"
          f" {max(1, token // MIB)} MiB tokens (growth {large - small} KiB)")
    return check("piped tokens", output, b"2147483647")
