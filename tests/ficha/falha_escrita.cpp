// Write-fault shim for the fault tests, loaded with LD_PRELOAD into the ficha program. Writes to
// files whose path contains FALHA_ESCRITA_PADRAO are counted; past FALHA_ESCRITA_APOS bytes they
// fail with ENOSPC, as on a full disk. With FALHA_ESCRITA_PAUSA set to a file name, the first such
// write creates that file and waits (once) until the test removes it, so a test can signal the
// program in the middle of its output however long it takes to get there.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

extern "C" {

static long long g_written = 0;

static int is_target(int fd) {
  const char* pattern = getenv("FALHA_ESCRITA_PADRAO");
  if (pattern == NULL || *pattern == '\0') return 0;
  char link[64], caminho[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, caminho, sizeof caminho - 1);
  if (n <= 0) return 0;
  caminho[n] = '\0';
  return strstr(caminho, pattern) != NULL;
}

/* How many of the n bytes may go through; -1 with errno set when none may. */
static ssize_t allow(int fd, size_t n) {
  if (!is_target(fd)) return (ssize_t)n;
  const char* marker = getenv("FALHA_ESCRITA_PAUSA");
  static int paused = 0;
  if (marker != NULL && *marker != '\0' && !paused) {
    paused = 1;
    int m = open(marker, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (m >= 0) close(m);
    while (access(marker, F_OK) == 0) usleep(2000);
  }
  const char* apos = getenv("FALHA_ESCRITA_APOS");
  if (apos == NULL || *apos == '\0') return (ssize_t)n;
  long long limit = atoll(apos);
  if (g_written >= limit) {
    errno = ENOSPC;
    return -1;
  }
  long long left = limit - g_written;
  return (ssize_t)((long long)n < left ? (long long)n : left);
}

ssize_t write(int fd, const void* buf, size_t n) {
  static ssize_t (*real)(int, const void*, size_t);
  if (real == NULL) real = reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(dlsym(RTLD_NEXT, "write"));
  ssize_t k = allow(fd, n);
  if (k < 0) return -1;
  ssize_t r = real(fd, buf, (size_t)k);
  if (r > 0 && is_target(fd)) g_written += r;
  return r;
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t off) {
  static ssize_t (*real)(int, const void*, size_t, off_t);
  if (real == NULL) real = reinterpret_cast<ssize_t (*)(int, const void*, size_t, off_t)>(dlsym(RTLD_NEXT, "pwrite"));
  ssize_t k = allow(fd, n);
  if (k < 0) return -1;
  ssize_t r = real(fd, buf, (size_t)k, off);
  if (r > 0 && is_target(fd)) g_written += r;
  return r;
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t off) {
  static ssize_t (*real)(int, const void*, size_t, off64_t);
  if (real == NULL)
    real = reinterpret_cast<ssize_t (*)(int, const void*, size_t, off64_t)>(dlsym(RTLD_NEXT, "pwrite64"));
  ssize_t k = allow(fd, n);
  if (k < 0) return -1;
  ssize_t r = real(fd, buf, (size_t)k, off);
  if (r > 0 && is_target(fd)) g_written += r;
  return r;
}

}  // extern "C"
