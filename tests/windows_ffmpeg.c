/* A stand-in for ffmpeg.exe in the Windows program's test: takes every byte of its standard
   input and writes how many into the file its last argument names after "file:", with the
   arguments it got, as wide characters from the command line the recorder quoted. */
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <wchar.h>

int wmain(int argc, wchar_t** argv) {
  static char buffer[1 << 16];
  unsigned long long bytes = 0;
  size_t got;
  _setmode(_fileno(stdin), _O_BINARY);
  while ((got = fread(buffer, 1, sizeof buffer, stdin)) > 0) bytes += got;
  const wchar_t* path = argv[argc - 1];
  if (wcsncmp(path, L"file:", 5) != 0) return 3;
  FILE* file = _wfopen(path + 5, L"wb");
  if (file == NULL) return 4;
  fprintf(file, "%llu bytes\n", bytes);
  for (int i = 1; i < argc; ++i) fprintf(file, "%ls\n", argv[i]);
  /* a recording smaller than this is taken as none */
  for (int i = 0; i < 256; ++i) fputc(' ', file);
  return fclose(file) == 0 ? 0 : 5;
}
