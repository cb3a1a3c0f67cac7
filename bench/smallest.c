/* The start-up yardstick: the smallest program that makes the system calls
   a run on `12 34` needs, one read of standard input and one write of
   standard output, and nothing else. */

#ifdef _WIN32
#include <io.h>
#define read_stdin(buffer, size) _read(0, (buffer), (unsigned)(size))
#define write_stdout(bytes, size) _write(1, (bytes), (unsigned)(size))
#else
#include <unistd.h>
#define read_stdin(buffer, size) read(0, (buffer), (size))
#define write_stdout(bytes, size) write(1, (bytes), (size))
#endif

int main(void) {
  char line[64];
  if (read_stdin(line, sizeof line) <= 0) {
    return 1;
  }
  return write_stdout("55", 2) == 2 ? 0 : 1;
}
