// Pointer arrays, integer arrays and the dated error identifiers.
#include "foundation/ErrorIdentifiers.h"
#include "foundation/IntStoreW.h"
#include "foundation/Memory.h"
#include "foundation/PointerArrayManagerT.h"
#include "foundation/StrStoreW.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// An element that records its own deletion.
struct Item {
    int key;
    // Not owned, and null when nothing is to be recorded. The log must outlive the item, so tests
    // declare it before the array that deletes the items.
    std::vector<int> *deleted;
    Item(int k, std::vector<int> *log = nullptr) : key(k), deleted(log) {}
    ~Item()
    {
        if (deleted)
            deleted->push_back(key);
    }
};

int compareItems(const Item *a, const Item *b)
{
    // The sign gives the order. The keys here are small, so the subtraction can't overflow.
    return a->key - b->key;
}

int compareSlots(const void *a, const void *b)
{
    // A sort comparator gets the addresses of two slots, not the elements, hence the extra level
    // of pointer.
    return compareItems(*static_cast<const Item *const *>(a), *static_cast<const Item *const *>(b));
}

Item *cloneItem(const Item *item)
{
    // The added 1000 tells a clone from its source by key alone: 3 becomes 1003. A clone carries
    // no deletion log.
    return new Item(item->key + 1000);
}

std::vector<int> keys(const PointerArrayManagerT<Item> &array)
{
    std::vector<int> out;
    // Walks extent() rather than count, so that empty slots in a sparse array show up as -1.
    for (uint32_t i = 0; i < array.extent(); ++i)
        out.push_back(array.slotArray[i] ? array.slotArray[i]->key : -1);
    return out;
}

} // namespace

TEST(PointerArrayManagerT, GrowthSequence)
{
    PointerArrayManagerT<Item> array;
    std::vector<uint32_t> capacities;
    for (int i = 0; i < 143; ++i) {
        uint32_t before = array.capacity;
        EXPECT_EQ(array.addPointer(new Item(i)), i);
        if (array.capacity != before)
            capacities.push_back(array.capacity);
    }
    // The steps fit trunc((old + 20) * 1.5): 0 gives 30, 30 gives 75, 75 gives 142 and 142 gives
    // 243. The 143rd element is the first that doesn't fit in 142 slots, hence the loop's bound.
    EXPECT_EQ(capacities, (std::vector<uint32_t>{30, 75, 142, 243}));
    // Slots past count must be null, as code that walks the whole capacity relies on it.
    for (uint32_t i = array.count; i < array.capacity; ++i)
        EXPECT_EQ(array.slotArray[i], nullptr);

    PointerArrayManagerT<Item> direct;
    // A direct request for n slots allocates trunc((n + 10) * 1.5), and only if n exceeds the
    // capacity: 22 fits as it is, 23 grows.
    direct.updateArrayLength(5);
    EXPECT_EQ(direct.capacity, 22u); // trunc(15 * 1.5)
    direct.updateArrayLength(22);
    EXPECT_EQ(direct.capacity, 22u);
    direct.updateArrayLength(23);
    EXPECT_EQ(direct.capacity, 49u); // trunc(33 * 1.5)
}

TEST(PointerArrayManagerT, BinarySearchIsALowerBound)
{
    // Every sorted array of 0..39 distinct keys, every probe between them.
    Item probe(0);
    for (int n = 0; n < 40; ++n) {
        PointerArrayManagerT<Item> array;
        for (int i = 0; i < n; ++i)
            array.addPointer(new Item(2 * i + 1));
        for (int key = 0; key <= 2 * n + 1; ++key) {
            probe.key = key;
            // With 1, 3, 5 stored, probe 4 gives 2, the slot of 5, and probe 3 gives 1, its own
            // slot. The largest probe, 2n + 1, gives n, one past the end.
            int expected = key / 2; // lower bound among 1, 3, 5, ...
            ASSERT_EQ(array.findInsertPosition(&probe, compareItems), expected)
                << "n " << n << " key " << key;
            int found = array.findSorted(&probe, compareItems);
            // Odd probes below 2n are stored keys. Even ones fall between keys and 2n + 1 lies
            // past the last, so both must be reported as not found.
            ASSERT_EQ(found, key % 2 && key < 2 * n ? expected : PointerArrayManagerT<Item>::kNotFound);
        }
    }
    PointerArrayManagerT<Item> empty;
    EXPECT_EQ(empty.findInsertPosition(&probe, compareItems), 0);
    // A missing element gives -1000000001, while a null probe to findInsertPosition gives -1, so
    // the two cases can be told apart.
    EXPECT_EQ(empty.findSorted(&probe, compareItems), -1000000001);
    EXPECT_EQ(empty.findInsertPosition(nullptr, compareItems), -1);
}

TEST(PointerArrayManagerT, SortedInsertKeepsEqualElements)
{
    PointerArrayManagerT<Item> array;
    for (int k : {5, 1, 3, 3, 9, 0})
        array.addPointerSorted(new Item(k), compareItems);
    EXPECT_EQ(keys(array), (std::vector<int>{0, 1, 3, 3, 5, 9}));
    // A null element is refused with -1 and leaves the count alone.
    EXPECT_EQ(array.addPointerSorted(nullptr, compareItems), -1);
    EXPECT_EQ(array.count, 6u);
}

TEST(PointerArrayManagerT, RemovalRules)
{
    std::vector<int> deleted;
    PointerArrayManagerT<Item> array;
    for (int i = 0; i < 5; ++i)
        array.addPointer(new Item(i, &deleted));

    EXPECT_EQ(array.removeItemsFrom(3), 2);
    EXPECT_EQ(deleted, (std::vector<int>{4, 3})); // from the last down
    EXPECT_EQ(array.removeItemsFrom(3), 0);
    EXPECT_EQ(array.count, 3u);

    Item stranger(99);
    // Removing a pointer the array doesn't hold also returns true, so the result doesn't say
    // whether something was removed.
    EXPECT_TRUE(array.removePointer(&stranger));
    EXPECT_EQ(array.count, 3u);

    Item *middle = array.slotArray[1];
    // removePointer hands the element back to the caller, closes the gap and nulls the freed last
    // slot. The test must therefore delete middle itself, which adds 1 to the log.
    EXPECT_TRUE(array.removePointer(middle)); // not deleted
    EXPECT_EQ(keys(array), (std::vector<int>{0, 2}));
    EXPECT_EQ(array.slotArray[2], nullptr);
    EXPECT_EQ(deleted.size(), 2u);
    delete middle;

    // Two elements are left, so index 2 is out of range and refused. Unlike removePointer,
    // removeAt deletes the element.
    EXPECT_FALSE(array.removeAt(2));
    EXPECT_TRUE(array.removeAt(0));
    EXPECT_EQ(deleted.back(), 0);
    EXPECT_EQ(keys(array), (std::vector<int>{2}));
    EXPECT_FALSE(array.removePointerAt(1));
}

TEST(PointerArrayManagerT, SparseMode)
{
    std::vector<int> deleted;
    // A 10-slot array grown by replacePointer at 40.
    PointerArrayManagerT<Item> ten;
    // Built by hand because growth can't give ten slots: a request for even one allocates trunc(11
    // * 1.5), or 16.
    ten.slotArray = static_cast<Item **>(qvAlloc(10 * sizeof(Item *)));
    ten.capacity = 10;
    for (int i = 0; i < 10; ++i)
        ten.slotArray[i] = new Item(i, &deleted);
    ten.count = 10;
    Item refused(77);
    // With the third argument false an index past the capacity is refused. The array doesn't take
    // the element over then, so one on the stack is fine here.
    EXPECT_FALSE(ten.replacePointer(&refused, 40, false, 1));
    EXPECT_FALSE(ten.sparse);
    EXPECT_EQ(deleted, (std::vector<int>{}));
    Item *item40 = new Item(40, &deleted);
    EXPECT_TRUE(ten.replacePointer(item40, 40, true, 0));
    // Index 40 needs 41 slots, and trunc((41 + 10) * 1.5) is 76. The count stays at 10 although
    // slot 40 is filled, so a sparse array must be walked by extent().
    EXPECT_EQ(ten.capacity, 76u);
    EXPECT_TRUE(ten.sparse);
    EXPECT_EQ(ten.count, 10u);
    EXPECT_EQ(ten.extent(), 76u);
    // Argument 1 asks for the index of the first empty slot, 10 here. The 0 returned for argument
    // 0 isn't an index, since slot 0 is filled.
    EXPECT_EQ(ten.findEmptySlot(1), 10);
    EXPECT_EQ(ten.findEmptySlot(0), 0);
    EXPECT_EQ(ten.indexOf(item40), 40);

    // replacePointer deletes the old element, setPointer does not.
    EXPECT_TRUE(ten.replacePointer(new Item(100, &deleted), 3, false, 0));
    EXPECT_EQ(deleted, (std::vector<int>{3}));
    // setPointer drops the old pointer without deleting it, so it is saved first and put back
    // below.
    Item *kept = ten.slotArray[4];
    EXPECT_TRUE(ten.setPointer(nullptr, 4, false, 0));
    EXPECT_EQ(deleted.size(), 1u);
    EXPECT_EQ(ten.findEmptySlot(0), 1);
    EXPECT_EQ(ten.findEmptySlot(1), 4);
    // addPointerEx fills the first empty slot, 4, rather than appending.
    EXPECT_EQ(ten.addPointerEx(kept), 4);

    deleted.clear();
    ten.deleteAll();
    EXPECT_EQ(deleted.size(), 11u); // 0-9 with 100 for 3, plus 40
    EXPECT_FALSE(ten.sparse);
    EXPECT_EQ(ten.count, 0u);
    // deleteAll leaves the array dense and empty but keeps its storage, with the slots nulled for
    // reuse.
    EXPECT_EQ(ten.capacity, 76u);
    for (uint32_t i = 0; i < ten.capacity; ++i)
        EXPECT_EQ(ten.slotArray[i], nullptr);
    deleted.clear();
}

TEST(PointerArrayManagerT, InsertAtAndSort)
{
    PointerArrayManagerT<Item> array;
    for (int k : {4, 2, 8})
        array.addPointer(new Item(k));
    EXPECT_EQ(array.insertAt(new Item(1), 1), 1);
    EXPECT_EQ(keys(array), (std::vector<int>{4, 1, 2, 8}));
    array.sort(compareSlots);
    EXPECT_EQ(keys(array), (std::vector<int>{1, 2, 4, 8}));
}

TEST(PointerArrayManagerT, CopyFromWithLimit)
{
    PointerArrayManagerT<Item> source;
    for (int i = 0; i < 5; ++i)
        source.addPointer(new Item(i));

    PointerArrayManagerT<Item> all;
    all.copyFrom(source, cloneItem);
    EXPECT_EQ(keys(all), (std::vector<int>{1000, 1001, 1002, 1003, 1004}));

    // With a limit below the source count only that many are copied and
    // counted: every counted slot holds an element.
    PointerArrayManagerT<Item> limited;
    // This element shows that copyFrom replaces the old content instead of adding to it.
    limited.addPointer(new Item(50));
    limited.copyFrom(source, cloneItem, 2);
    EXPECT_EQ(limited.count, 2u);
    EXPECT_EQ(keys(limited), (std::vector<int>{1000, 1001}));

    PointerArrayManagerT<Item> refs(false);
    // Without a clone function the pointers themselves are copied, and a limit of 0 means no
    // limit. copyFrom sets owns even on an array constructed with false, so it must be cleared
    // below or both arrays would delete the same items.
    refs.copyFrom(source, nullptr, 0);
    EXPECT_TRUE(refs.owns);
    refs.owns = false; // the copy only refers to the source's elements
    EXPECT_EQ(refs.slotArray[2], source.slotArray[2]);
}

TEST(PointerArrayManagerT, ReRaisesWithIdentifier)
{
    PointerArrayManagerT<Item> array;
    // 75 elements fill the second capacity exactly, so the next add has to grow the array, to 142.
    for (int i = 0; i < 75; ++i)
        array.addPointer(new Item(i));
    auto extra = std::make_unique<Item>(75); // not stored: the growth fails first
    AllocationFailureScope failing;
    try {
        array.addPointer(extra.get());
        FAIL() << "no exception";
    } catch (const EOutOfMemoryError &) {
        FAIL() << "not re-raised";
    } catch (const Exception &e) {
        EXPECT_EQ(std::u16string(e.className()), u"Exception");
        EXPECT_EQ(e.message(),
                  u"20120817124: EOutOfMemoryError: PointerArrayManagerT<T>::updateArrayLength(): "
                  u"failed to allocate memory, expandto: 142");
    }
    // The array is empty afterwards.
    EXPECT_EQ(array.count, 0u);
    EXPECT_EQ(array.capacity, 0u);
}

TEST(PointerArrayManagerT, IdentifiersOfMembers)
{
    auto throwing = [](const Item *, const Item *) -> int {
        throw EOutOfMemoryError(u"inner");
    };
    PointerArrayManagerT<Item> array;
    array.addPointer(new Item(1));
    Item probe(1);
    struct Case {
        const char *name;
        std::function<void()> action;
        std::u16string expected;
    };
    // A member that re-raises puts its identifier and the class name before the message.
    // findSorted goes through findInsertPosition, so it shows two prefixes. replacePointer comes
    // last because a failed growth can empty the array, and the searches need an element to
    // compare. Its 766 is trunc((501 + 10) * 1.5).
    const Case cases[] = {
        {"findInsertPosition", [&] { array.findInsertPosition(&probe, throwing); },
         u"20120817123: EOutOfMemoryError: inner"},
        {"findSorted", [&] { array.findSorted(&probe, throwing); },
         u"20120817128: Exception: 20120817123: EOutOfMemoryError: inner"},
        {"replacePointer", [&] {
             AllocationFailureScope failing;
             array.replacePointer(nullptr, 500, true, 1);
         },
         u"20120817129: Exception: 20120817124: EOutOfMemoryError: PointerArrayManagerT<T>::"
         u"updateArrayLength(): failed to allocate memory, expandto: 766"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.action();
            ADD_FAILURE() << "no exception";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), c.expected);
        }
    }
    // Other exceptions pass unchanged.
    auto std_throwing = [](const Item *, const Item *) -> int { throw std::runtime_error("x"); };
    PointerArrayManagerT<Item> other;
    other.addPointer(new Item(1));
    EXPECT_THROW(other.findInsertPosition(&probe, std_throwing), std::runtime_error);
}

TEST(PointerArrayManagerExT, FreesCountersFirst)
{
    PointerArrayManagerExT<StrStoreW> messages;
    EXPECT_EQ(messages.value1, 0u);
    EXPECT_EQ(messages.value2, 0u);
    EXPECT_EQ(messages.counters, nullptr);
    // The test deletes neither the counters nor the message; both are left to the array.
    messages.counters = new IntStoreW(1, 0);
    messages.addPointer(new StrStoreW(u"message"));
    EXPECT_EQ(messages.count, 1u);
}

TEST(AppendExceptionText, ClassNameAndMessage)
{
    StrStoreW out(u"> ");
    EOutOfMemoryError e(u"StrStoreW::append()");
    appendExceptionText(out, &e);
    EXPECT_EQ(out.view(), u"> EOutOfMemoryError: StrStoreW::append()");
}

TEST(IntStoreW, ExtendAndIndex)
{
    IntStoreW values;
    EXPECT_EQ(values.extend(10, -1), 10u);
    // Three spare slots are added: 10 needs 13. The index check goes by count, so 10 is refused
    // although the storage has room for it.
    EXPECT_EQ(values.capacity, 13u);
    EXPECT_EQ(values.count, 10u);
    for (unsigned i = 0; i < 10; ++i)
        EXPECT_EQ(values[i], -1);
    try {
        values[10];
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), u"int &IntStoreW::operator[]: bad index");
    }
    // A request below the current count returns that count and ignores the fill value.
    EXPECT_EQ(values.extend(4, 7), 10u); // never shrinks
    EXPECT_EQ(values[3], -1);
    EXPECT_TRUE(values.allSame());
    values[2] = 5;
    EXPECT_FALSE(values.allSame());
    EXPECT_FALSE(IntStoreW().allSame());
}

TEST(IntStoreW, CopyAssignCompare)
{
    IntStoreW a(3, 9);
    EXPECT_EQ(a.capacity, 6u);
    IntStoreW b(a);
    // The copy constructor allocates just the count, 3, while assignment to an empty store takes
    // over the source's capacity, 6. A larger target keeps its storage, 20 + 3, and only its count
    // drops.
    EXPECT_EQ(b.capacity, 3u);
    EXPECT_EQ(b.count, 3u);
    EXPECT_TRUE(b.isEqual(a));
    EXPECT_TRUE(a.isEqual(a));
    IntStoreW c;
    c = a;
    EXPECT_EQ(c.capacity, 6u);
    EXPECT_TRUE(c.isEqual(a));
    c[0] = 1;
    EXPECT_FALSE(c.isEqual(a));
    IntStoreW big(20, 0);
    big = a;
    EXPECT_EQ(big.capacity, 23u);
    EXPECT_EQ(big.count, 3u);
}

TEST(IntStoreW, AllocationFailures)
{
    // Created before the failure scope, since its own allocation has to succeed.
    IntStoreW a(3, 1);
    {
        AllocationFailureScope failing;
        try {
            IntStoreW copy(a);
            FAIL() << "no exception";
        } catch (const EOutOfMemoryError &e) {
            EXPECT_EQ(e.message(), u"IntStoreW::IntStoreW(const IntStoreW &)");
        }
        try {
            a.extend(100, 0);
            FAIL() << "no exception";
        } catch (const EOutOfMemoryError &) {
            FAIL() << "wrong class";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), u"IntStoreW::qvrealloc_exact_aux(): can't allocate memory");
        }
    }
    // Unlike a pointer array, a failed extend leaves the old values and count in place.
    EXPECT_EQ(a.count, 3u);
    EXPECT_EQ(a[2], 1);
}
