/* The calculator's idle menu screen drawn the way a plain ncurses program
 * draws it, as the peer the versus probe measures the suite against: the bar
 * on row 1 in black on white, the blue work area, the clock line on row 2
 * that changes every second, the banner on row 25. Only ncurses' own
 * refresh decides what goes to the terminal. 'q' ends it, as does SIGTERM
 * (ncurses restores the terminal on it). */
#include <curses.h>
#include <poll.h>
#include <string.h>
#include <sys/time.h>
#include <time.h>

static const char kBar[] =
    " Standard Calculator   Base Conversions   Trigonometric Calculator        Exit ";
static const char kBanner[] =
    "Corvane III       Everyday Tools for Numbers, Time and Disks        Version 3.10";

enum { kBarPair = 1, kTextPair = 2 };

static void DrawClockLine(void) {
  const time_t now = time(NULL);
  struct tm tm;
  localtime_r(&now, &tm);
  char date[40];
  strftime(date, sizeof date, "%A, %B %d %Y", &tm);
  int hour = tm.tm_hour % 12;
  if (hour == 0) hour = 12;
  char clock_text[16];
  snprintf(clock_text, sizeof clock_text, "%2d:%02d:%02d %s", hour, tm.tm_min, tm.tm_sec,
           tm.tm_hour < 12 ? "a.m." : "p.m.");
  attrset(COLOR_PAIR(kTextPair) | A_BOLD);
  mvaddstr(1, 0, date);
  clrtoeol();
  mvaddstr(1, 67, clock_text);
}

/* Milliseconds to the next full second, when the clock line changes. */
static int MsToNextSecond(void) {
  struct timeval tv;
  gettimeofday(&tv, NULL);
  return 1000 - (int)(tv.tv_usec / 1000);
}

/* After a hang-up every read fails at once. */
static int TerminalGone(void) {
  struct pollfd p = {0, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

int main(void) {
  initscr();
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  curs_set(0);
  start_color();
  init_pair(kBarPair, COLOR_BLACK, COLOR_WHITE);
  init_pair(kTextPair, COLOR_YELLOW, COLOR_BLUE);
  bkgdset(' ' | COLOR_PAIR(kTextPair));
  erase();
  attrset(COLOR_PAIR(kBarPair));
  mvaddnstr(0, 0, kBar, (int)strlen(kBar));
  mvaddnstr(LINES - 1, 0, kBanner, (int)strlen(kBanner));
  DrawClockLine();
  refresh();
  for (;;) {
    timeout(MsToNextSecond());
    const int key = getch();
    if (key == 'q') break;
    if (key == ERR && TerminalGone()) break; /* or it would spin */
    DrawClockLine();
    refresh();
  }
  endwin();
  return 0;
}
