/* The least that the start-up on a day already run has to do, in plain C: find the record, read
 * its 40-odd bytes, turn the stored instant into a local date and compare it with today's.
 * tovaline's own start-up is measured against this. */
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static long long daysFromCivil(long long y, int m, int d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

static int number(const char* p, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) v = v * 10 + (p[i] - '0');
    return v;
}

int main(void) {
    char path[4096];
    const char* state = getenv("XDG_STATE_HOME");
    const char* home = getenv("HOME");
    if (state && state[0] == '/') {
        strncpy(path, state, sizeof path - 32);
        path[sizeof path - 32] = 0;
    } else if (home && home[0] == '/') {
        strncpy(path, home, sizeof path - 64);
        path[sizeof path - 64] = 0;
        strcat(path, "/.local/state");
    } else {
        return 1;
    }
    strcat(path, "/tovaline.json");
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 1;
    char text[256];
    const ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    if (got <= 0) return 1;
    text[got] = 0;
    const char* value = strstr(text, "\"lastRunDate\":\"");
    if (!value || strlen(value) < 15 + 20) return 1;
    value += 15;
    const time_t stored = (time_t)(daysFromCivil(number(value, 4), number(value + 5, 2),
                                                 number(value + 8, 2)) * 86400 +
                                   number(value + 11, 2) * 3600 + number(value + 14, 2) * 60 +
                                   number(value + 17, 2));
    const time_t now = time(NULL);
    struct tm a, b;
    tzset();
    localtime_r(&stored, &a);
    localtime_r(&now, &b);
    return a.tm_year == b.tm_year && a.tm_yday == b.tm_yday ? 0 : 2;
}
