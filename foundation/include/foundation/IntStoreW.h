// IntStoreW: a growable array of 32-bit integers.
#pragma once

#include <cstdint>

class IntStoreW {
public:
    int32_t *items;
    uint32_t count;
    uint32_t capacity;

    // Spare entries added by extend.
    static constexpr uint32_t kExtraEntries = 3;

    // Empty; with count > 0, extend(count, fill).
    explicit IntStoreW(unsigned count = 0, int fill = 0);
    // Capacity and count equal to the source's count.
    IntStoreW(const IntStoreW &source);
    ~IntStoreW();

    // Copies count and items; grows to exactly the source's capacity when
    // the own capacity is smaller.
    IntStoreW &operator=(const IntStoreW &source);

    // Raises Exception "int &IntStoreW::operator[]: bad index" for index >= count.
    int &operator[](unsigned index);
    const int &operator[](unsigned index) const;

    // When capacity < newCount: reallocates to exactly newCount + 3; items
    // from the old count up to newCount become fill; count becomes the larger
    // of the two. Returns the count.
    unsigned extend(unsigned newCount, int fill);

    bool isEqual(const IntStoreW &other) const;
    // True when not empty and every item equals the first.
    bool allSame() const;
    // Reallocates to exactly n items (count lowered to n when larger).
    void qvrealloc_exact_aux(unsigned n);
};
