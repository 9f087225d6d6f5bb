/* Ring buffer
   of fixed size */
#include <stdio.h>
#include "ring.h"
#define RING_SIZE 0x100u
#if defined(DEBUG) && DEBUG > 1
#  define TRACE(x) printf("%s\n", x)
#else
#  define TRACE(x)
#endif

typedef struct ring {
    unsigned char data[RING_SIZE];
    size_t head, tail;
    _Atomic int busy;
} ring_t;

static inline bool ring_put(ring_t *r, unsigned char c)
{
    // Full when the next head meets the tail.
    size_t next = (r->head + 1) % RING_SIZE;
    // One slot stays unused so that equal indexes can stand for an empty ring. With tail 0 and
    // head 255, next wraps to 0 and the byte is refused, so 255 bytes fit.
    if (next == r->tail) {
        return false;
    }
    r->data[r->head] = c;
    r->head = next;
    return true;
}

int main(void)
{
    ring_t r = {0};
    const char *s = "tab\there \"quoted\" \x41";
    char c = '\'', d = L'x';
    double f = 1.5e-3 + .25f + 10.0L;
    for (int i = 0; s[i] != '\0'; ++i)
        ring_put(&r, (unsigned char)s[i]);
    TRACE("done");
    // The 19 characters of s leave head at 19, so the exit status is 0.
    return r.head > 0 ? 0 : 1;
}
