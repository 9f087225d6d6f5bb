// PointerArrayManagerT<T>: the program's list of objects.
//
// A growable array of T* that by default owns its elements (deletes them when
// they are removed, replaced or cleared, and in its destructor). Dense mode
// uses the first `count` slotArray; sparse mode (set by replacePointer/setPointer
// without flag 1) uses every slot up to `capacity`, empty slotArray being null.
// The extent is count in dense mode and capacity in sparse mode.
//
// Growth: updateArrayLength(k) with k > capacity gives trunc((k + 10) * 1.5)
// slotArray; addPointer on a full array asks for count + 10 (0 -> 30 -> 75 ->
// 142 -> 243). New slotArray are null.
//
// Members marked with an identifier in ErrorIdentifiers.h re-raise an
// Exception as "<id>: <ClassName>: <message>".
//
// How an owned element is deleted: PointerArrayDeleter<T>::destroy, which is
// `delete` unless specialised (e.g. deleteLater for a QObject that may be
// deleted inside its own signal). Never store a derived type in an array of
// its base: nothing here has a virtual destructor.
#pragma once

#include "foundation/ErrorIdentifiers.h"
#include "foundation/Exception.h"
#include "foundation/IntStoreW.h"
#include "foundation/Memory.h"

#include <cstdint>
#include <cstdlib>
#include <string>

template <typename T>
struct PointerArrayDeleter {
    static void destroy(T *item) { delete item; }
};

template <typename T>
class PointerArrayManagerT {
public:
    using Compare = int (*)(const T *item, const T *element);
    using SlotCompare = int (*)(const void *slotA, const void *slotB);
    using Clone = T *(*)(const T *element);

    static constexpr int kNotFound = -1000000001;

    // The slot array (`slots` would collide with the Qt keyword macro).
    T **slotArray = nullptr;
    uint32_t capacity = 0;
    bool sparse = false;
    bool owns = true;
    uint32_t count = 0;

    PointerArrayManagerT() = default;
    explicit PointerArrayManagerT(bool owning) : owns(owning) {}
    PointerArrayManagerT(const PointerArrayManagerT &) = delete;
    PointerArrayManagerT &operator=(const PointerArrayManagerT &) = delete;
    ~PointerArrayManagerT()
    {
        try {
            if (owns)
                deleteAll();
        } catch (...) {
        }
        qvFree(slotArray);
    }

    uint32_t extent() const { return sparse ? capacity : count; }
    T *at(uint32_t index) const { return index < extent() ? slotArray[index] : nullptr; }
    T *operator[](uint32_t index) const { return at(index); }

    int addPointer(T *item)
    {
        if (count == capacity)
            updateArrayLength(count + 10);
        slotArray[count] = item;
        return int(count++);
    }

    int addPointerEx(T *item)
    {
        if (!sparse)
            return addPointer(item);
        int slot = findEmptySlot(1);
        unsigned index = slot >= 0 ? unsigned(slot) : capacity;
        replacePointer(item, index, true, 0);
        return int(index);
    }

    void updateArrayLength(unsigned n)
    {
        withErrorIdentifier(ErrorId::PointerArrayUpdateArrayLength, [&] {
            if (n <= capacity)
                return;
            uint64_t grown = (uint64_t(n) + 10) * 3 / 2;
            T **fresh = grown <= 0xFFFFFFFFu
                            ? static_cast<T **>(qvRealloc(slotArray, std::size_t(grown) * sizeof(T *)))
                            : nullptr;
            if (!fresh) {
                // The array is empty afterwards.
                releaseAll();
                std::string digits = std::to_string(grown);
                std::u16string text =
                    u"PointerArrayManagerT<T>::updateArrayLength(): failed to allocate memory, expandto: ";
                text.append(digits.begin(), digits.end());
                throw EOutOfMemoryError(std::move(text));
            }
            for (uint64_t i = capacity; i < grown; ++i)
                fresh[i] = nullptr;
            slotArray = fresh;
            capacity = uint32_t(grown);
        });
    }

    bool replacePointer(T *item, unsigned index, bool grow, int flags)
    {
        return withErrorIdentifier(ErrorId::PointerArrayReplacePointer,
                                   [&] { return store(item, index, grow, flags, owns); });
    }

    bool setPointer(T *item, unsigned index, bool grow, int flags)
    {
        return withErrorIdentifier(ErrorId::PointerArraySetPointer,
                                   [&] { return store(item, index, grow, flags, false); });
    }

    int findEmptySlot(int flags) const
    {
        if (flags & 1) {
            for (uint32_t i = 0; i < extent(); ++i)
                if (!slotArray[i])
                    return int(i);
            return -1;
        }
        for (uint32_t i = 0; i < count && i < capacity; ++i)
            if (!slotArray[i])
                return 1;
        return 0;
    }

    int indexOf(const T *item) const
    {
        for (uint32_t i = 0; i < extent(); ++i)
            if (slotArray[i] == item)
                return int(i);
        return -1;
    }

    int insertAt(T *item, int index)
    {
        updateArrayLength(count + 1);
        if (index < 0 || uint32_t(index) > count)
            index = int(count);
        for (uint32_t i = count; i > uint32_t(index); --i)
            slotArray[i] = slotArray[i - 1];
        slotArray[index] = item;
        ++count;
        return index;
    }

    int findInsertPosition(const T *item, Compare compare) const
    {
        return withErrorIdentifier(ErrorId::PointerArrayFindInsertPosition, [&]() -> int {
            if (!item)
                return -1;
            if (count == 0 || !compare)
                return count == 0 ? 0 : int(count);
            uint32_t lo = 0, hi = count, mid = count / 2;
            for (;;) {
                int c = compare(item, slotArray[mid]);
                if (c == 0)
                    return int(mid);
                uint32_t next;
                if (c < 0) {
                    if (mid == 0)
                        return 0;
                    hi = mid - 1;
                    next = (lo + hi) / 2;
                } else {
                    if (mid + 1 == count)
                        return int(count);
                    lo = mid + 1;
                    next = (lo + hi) / 2;
                    if (next == mid)
                        return int(lo);
                }
                mid = next;
            }
        });
    }

    int findSorted(const T *item, Compare compare) const
    {
        return withErrorIdentifier(ErrorId::PointerArrayFindSorted, [&]() -> int {
            int pos = findInsertPosition(item, compare);
            if (pos < 0 || uint32_t(pos) >= count || !compare)
                return kNotFound;
            return compare(item, slotArray[pos]) == 0 ? pos : kNotFound;
        });
    }

    int addPointerSorted(T *item, Compare compare)
    {
        if (!item)
            return -1;
        if (!compare)
            return addPointer(item);
        if (count == capacity)
            updateArrayLength(count + 10);
        return insertAt(item, findInsertPosition(item, compare));
    }

    bool removeAt(unsigned index)
    {
        return withErrorIdentifier(ErrorId::PointerArrayRemoveAt,
                                   [&] { return removeSlot(index, owns); });
    }

    bool removePointerAt(unsigned index)
    {
        return withErrorIdentifier(ErrorId::PointerArrayRemovePointerAt,
                                   [&] { return removeSlot(index, false); });
    }

    // True when the item is absent afterwards (not found, or removed).
    bool removePointer(const T *item, Compare compare = nullptr)
    {
        int index = compare ? findSorted(item, compare) : indexOf(item);
        if (index < 0)
            return true;
        return removePointerAt(unsigned(index));
    }

    int removeItemsFrom(unsigned index)
    {
        return withErrorIdentifier(ErrorId::PointerArrayRemoveItemsFrom, [&]() -> int {
            uint32_t end = extent();
            if (index >= end)
                return 0;
            for (uint32_t i = end; i-- > index;)
                if (!removeAt(i))
                    return -1;
            return int(end - index);
        });
    }

    void deleteAll()
    {
        withErrorIdentifier(ErrorId::PointerArrayDeleteAll, [&] {
            if (!slotArray)
                return;
            uint32_t end = extent();
            for (uint32_t i = 0; i < end; ++i) {
                T *item = slotArray[i];
                slotArray[i] = nullptr;
                if (owns && item)
                    PointerArrayDeleter<T>::destroy(item);
            }
            sparse = false;
            count = 0;
        });
    }

    // Copies source's slotArray (cloned when clone is given). At most maxCount
    // elements when maxCount is not 0; in dense mode the count is lowered to
    // what was copied.
    void copyFrom(const PointerArrayManagerT &source, Clone clone, unsigned maxCount = 0)
    {
        withErrorIdentifier(ErrorId::PointerArrayCopyFrom, [&] {
            if (&source == this)
                return;
            deleteAll();
            owns = source.owns;
            sparse = source.sparse;
            uint32_t n = source.extent();
            if (maxCount != 0 && maxCount < n)
                n = maxCount;
            count = sparse ? source.count : n;
            updateArrayLength(n);
            for (uint32_t j = 0; j < capacity; ++j) {
                T *from = (j < n && source.slotArray) ? source.slotArray[j] : nullptr;
                slotArray[j] = from ? (clone ? clone(from) : from) : nullptr;
            }
        });
    }

    void sort(SlotCompare compare)
    {
        if (slotArray && extent() > 1 && compare)
            std::qsort(slotArray, extent(), sizeof(T *), compare);
    }

private:
    bool store(T *item, unsigned index, bool grow, int flags, bool deleteOld)
    {
        if (!(flags & 1))
            sparse = true;
        if (index >= capacity) {
            if (!grow)
                return false;
            updateArrayLength(index + 1);
        }
        T *old = slotArray[index];
        slotArray[index] = item;
        if (deleteOld && old && old != item)
            PointerArrayDeleter<T>::destroy(old);
        return true;
    }

    bool removeSlot(unsigned index, bool deleteItem)
    {
        if (index >= count || index >= capacity)
            return false;
        T *item = slotArray[index];
        for (uint32_t i = index; i + 1 < count; ++i)
            slotArray[i] = slotArray[i + 1];
        --count;
        slotArray[count] = nullptr;
        if (deleteItem && item)
            PointerArrayDeleter<T>::destroy(item);
        return true;
    }

    void releaseAll()
    {
        if (slotArray) {
            if (owns) {
                uint32_t end = extent();
                for (uint32_t i = 0; i < end; ++i)
                    if (slotArray[i])
                        PointerArrayDeleter<T>::destroy(slotArray[i]);
            }
            qvFree(slotArray);
        }
        slotArray = nullptr;
        count = 0;
        capacity = 0;
        sparse = false;
    }
};

// The list of a document's messages: a pointer array with two counters of
// the owner's and an owned list of integers (freed first).
template <typename T>
class PointerArrayManagerExT : public PointerArrayManagerT<T> {
public:
    uint32_t value1 = 0;
    uint32_t value2 = 0;
    IntStoreW *counters = nullptr;

    using PointerArrayManagerT<T>::PointerArrayManagerT;
    ~PointerArrayManagerExT()
    {
        delete counters;
        counters = nullptr;
    }
};
