/*
 * Keeps a growable array of 32-bit integers in one block that the object owns and frees. New
 * entries come from extend, which gets room through qvrealloc_exact_aux; count is the number in
 * use and capacity the number that fits.
 */
#include "foundation/IntStoreW.h"

#include "foundation/Exception.h"
#include "foundation/Memory.h"

#include <cstring>

IntStoreW::IntStoreW(unsigned initialCount, int fill) : items(nullptr), count(0), capacity(0)
{
    if (initialCount > 0)
        extend(initialCount, fill);
}

IntStoreW::IntStoreW(const IntStoreW &source) : items(nullptr), count(0), capacity(0)
{
    if (source.count == 0)
        return;
    items = static_cast<int32_t *>(qvAlloc(std::size_t(source.count) * sizeof(int32_t)));
    if (!items)
        throw EOutOfMemoryError(u"IntStoreW::IntStoreW(const IntStoreW &)");
    std::memcpy(items, source.items, std::size_t(source.count) * sizeof(int32_t));
    count = capacity = source.count;
}

IntStoreW::~IntStoreW()
{
    qvFree(items);
}

IntStoreW &IntStoreW::operator=(const IntStoreW &source)
{
    if (&source == this)
        return *this;
    // A block that is large enough is reused. Self-assignment has been ruled out above, so memcpy
    // gets separate blocks.
    if (capacity < source.capacity)
        qvrealloc_exact_aux(source.capacity);
    if (source.count)
        std::memcpy(items, source.items, std::size_t(source.count) * sizeof(int32_t));
    count = source.count;
    return *this;
}

int &IntStoreW::operator[](unsigned index)
{
    if (index >= count)
        throw Exception(u"int &IntStoreW::operator[]: bad index");
    return items[index];
}

const int &IntStoreW::operator[](unsigned index) const
{
    if (index >= count)
        throw Exception(u"int &IntStoreW::operator[]: bad index");
    return items[index];
}

// Grows but does not shrink. fill goes into new entries alone: with count 2, extend(5, 7) writes 7
// to indexes 2 to 4.
unsigned IntStoreW::extend(unsigned newCount, int fill)
{
    if (capacity < newCount)
        qvrealloc_exact_aux(newCount + kExtraEntries);
    for (unsigned i = count; i < newCount; ++i)
        items[i] = fill;
    if (newCount > count)
        count = newCount;
    return count;
}

bool IntStoreW::isEqual(const IntStoreW &other) const
{
    if (&other == this)
        return true;
    if (count != other.count)
        return false;
    // The zero test comes first because items may be null then.
    return count == 0 || std::memcmp(items, other.items, std::size_t(count) * sizeof(int32_t)) == 0;
}

bool IntStoreW::allSame() const
{
    // An empty array gives false, a single entry true.
    if (count == 0)
        return false;
    for (unsigned i = 1; i < count; ++i)
        if (items[i] != items[0])
            return false;
    return true;
}

void IntStoreW::qvrealloc_exact_aux(unsigned n)
{
    // The result is held apart from items, so the old block is still owned and intact if the
    // allocation fails.
    void *grown = qvRealloc(items, std::size_t(n) * sizeof(int32_t));
    if (!grown)
        throw Exception(u"IntStoreW::qvrealloc_exact_aux(): can't allocate memory");
    items = static_cast<int32_t *>(grown);
    capacity = n;
    if (count > n)
        count = n;
}
