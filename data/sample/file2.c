/*
 * ringlog - keep the tail of a log and count its levels
 *
 * Reads log lines from standard input, keeps the last COUNT of them in
 * a ring, and at the end prints them with the number of lines read at
 * each level. Usage: ringlog [-n COUNT] < file.log
 */

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define RING_DEFAULT_SIZE 20
#define RING_MAX_SIZE 100000
#define LINE_BUFFER_SIZE 512

typedef enum {
    LEVEL_DEBUG,
    LEVEL_INFO,
    LEVEL_WARN,
    LEVEL_ERROR,
    LEVEL_COUNT
} Level;

static const char *const level_names[LEVEL_COUNT] = {
    "DEBUG", "INFO", "WARN", "ERROR"
};

typedef struct {
    char **lines;                    /* kept lines, owned by the ring */
    size_t capacity;                 /* number of slots */
    size_t head;                     /* slot of the oldest kept line */
    size_t count;                    /* slots in use */
    unsigned long skipped;           /* blank lines left out */
    unsigned long seen[LEVEL_COUNT]; /* lines read at each level */
} Ring;

/*
 * Takes the level from the first word of a line, as in "WARN: disk
 * almost full". Lines without a level word count as INFO.
 */
static Level classify_line(const char *line)
{
    int i;

    for (i = 0; i < LEVEL_COUNT; i++) {
        size_t n = strlen(level_names[i]);

        if (strncmp(line, level_names[i], n) == 0
                && !isalpha((unsigned char)line[n]))
            return (Level)i;
    }
    return LEVEL_INFO;
}

/*
 * Reads the ring size given with -n: a whole number from 1 to
 * RING_MAX_SIZE, so that a typing slip cannot ask for gigabytes.
 */
static int parse_count(const char *text, size_t *count)
{
    char *end;
    unsigned long value;

    if (!isdigit((unsigned char)text[0]))
        return -1;
    value = strtoul(text, &end, 10);
    if (*end != '\0' || value == 0 || value > RING_MAX_SIZE)
        return -1;
    *count = (size_t)value;
    return 0;
}

/*
 * Frees the ring and every line it still holds.
 */
static void ring_destroy(Ring *ring)
{
    size_t i;

    for (i = 0; i < ring->count; i++)
        free(ring->lines[(ring->head + i) % ring->capacity]);
    free(ring->lines);
    free(ring);
}

/*
 * Makes an empty ring with room for capacity lines, or NULL.
 */
static Ring *ring_create(size_t capacity)
{
    Ring *ring = calloc(1, sizeof *ring);

    if (ring == NULL)
        return NULL;
    ring->capacity = capacity;
    ring->lines = calloc(capacity, sizeof *ring->lines);
    if (ring->lines == NULL) {
        ring_destroy(ring);
        return NULL;
    }
    return ring;
}

/*
 * Tells whether a line holds nothing but white space, which some
 * loggers write between records.
 */
static int is_blank(const char *line)
{
    while (isspace((unsigned char)*line))
        line++;
    return *line == '\0';
}

/*
 * Adds a copy of a line as the newest entry; when the ring is full the
 * oldest line makes room for it. Lines with nothing to show are not
 * kept. Returns -1 when memory runs out.
 */
static int ring_push(Ring *ring, const char *line, Level level)
{
    size_t slot;
    char *saved;

    if (is_blank(line)) {
        ring->skipped++;
        return 0;
    }
    saved = malloc(strlen(line) + 1);
    if (saved == NULL)
        return -1;
    strcpy(saved, line);

    if (ring->count < ring->capacity) {
        slot = (ring->head + ring->count) % ring->capacity;
        ring->count++;
    } else {
        slot = ring->head;
        free(ring->lines[slot]);
        ring->head = (slot + 1) % ring->capacity;
    }
    ring->lines[slot] = saved;
    ring->seen[level]++;
    return 0;
}

/*
 * Writes the kept lines to out, oldest first.
 */
static void ring_print(const Ring *ring, FILE *out)
{
    size_t i;

    for (i = 0; i < ring->count; i++)
        fprintf(out, "%s\n", ring->lines[(ring->head + i) % ring->capacity]);
}

/*
 * Prints how many lines of each level were read, and how many of them
 * are still kept in the ring.
 */
static void report_totals(const Ring *ring, FILE *out)
{
    unsigned long total = 0;
    int i;

    for (i = 0; i < LEVEL_COUNT; i++) {
        fprintf(out, "%-5s %8lu\n", level_names[i], ring->seen[i]);
        total += ring->seen[i];
    }
    fprintf(out, "blank %8lu\n", ring->skipped);
    fprintf(out, "total %8lu, %lu kept\n", total, (unsigned long)ring->count);
}

/*
 * Reads the options, then the log; prints the kept lines to standard
 * output and the totals to standard error.
 */
int main(int argc, char **argv)
{
    size_t capacity = RING_DEFAULT_SIZE;
    char buffer[LINE_BUFFER_SIZE];
    Ring *ring;

    if (argc != 1 && !(argc == 3 && strcmp(argv[1], "-n") == 0
                       && parse_count(argv[2], &capacity) == 0)) {
        fputs("usage: ringlog [-n COUNT] < file.log\n", stderr);
        return 2;
    }

    ring = ring_create(capacity);
    while (ring != NULL && fgets(buffer, sizeof buffer, stdin) != NULL) {
        int c;

        /* A line too long for the buffer keeps its start only. */
        if (strchr(buffer, '\n') == NULL)
            while ((c = getchar()) != '\n' && c != EOF)
                continue;
        buffer[strcspn(buffer, "\r\n")] = '\0';
        if (ring_push(ring, buffer, classify_line(buffer)) != 0) {
            ring_destroy(ring);
            ring = NULL;
        }
    }
    if (ring == NULL) {
        fputs("ringlog: out of memory\n", stderr);
        return 1;
    }
    ring_print(ring, stdout);
    report_totals(ring, stderr);
    ring_destroy(ring);
    return 0;
}
