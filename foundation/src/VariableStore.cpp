/*
 * Holds one value whose type tag tells which member of value is in use. The container, location
 * and program types keep a heap object behind an untyped pointer, which setType creates and
 * destruct_DATATYPE_100 deletes. Numbers sit in value directly and are turned into text on request
 * by getString. The typed accessors check the tag before casting, so a mismatch gives null.
 */
#include "foundation/VariableStore.h"

#include <charconv>

VariableStore::ArrayData::ArrayData() : values(new PointerArrayManagerT<VariableStore>()) {}

VariableStore::ArrayData::~ArrayData()
{
    delete values;
    delete names;
}

namespace {

// Relies on the payload types being contiguous in the enum. A new one needs a place in this range
// and a case in both switches below.
bool hasPayload(uint8_t type)
{
    return type >= VariableStore::Array && type <= VariableStore::ProgramStore;
}

// The set stores pointers to strings it owns, and destroying it would not free them, so they are
// deleted first.
template <typename Set>
void deleteSet(void *payload)
{
    auto *set = static_cast<Set *>(payload);
    if (!set)
        return;
    for (StrStoreW *s : *set)
        delete s;
    delete set;
}

} // namespace

VariableStore::~VariableStore()
{
    if (hasPayload(type))
        destruct_DATATYPE_100();
    delete string;
}

void VariableStore::destruct_DATATYPE_100()
{
    switch (type) {
    case Array:
        delete static_cast<ArrayData *>(value.payload);
        break;
    case StringSetCase:
        deleteSet<CaseSet>(value.payload);
        break;
    case StringSetNoCase:
        deleteSet<NoCaseSet>(value.payload);
        break;
    case Location:
        delete static_cast<SpecificLocationW *>(value.payload);
        break;
    case ProgramStore:
        delete static_cast<ProgramStorePtr *>(value.payload);
        break;
    default:
        throw Exception(u"VariableStore::destruct_DATATYPE_100(): not updated for new type?");
    }
    value.payload = nullptr;
}

// Setting the same type again is not a no-op: an Array becomes a fresh empty one, and pointers
// from the accessors go stale. Types without a payload leave value as it stands.
void VariableStore::setType(DATATYPE newType)
{
    if (type > 100)
        destruct_DATATYPE_100();
    type = newType;
    switch (newType) {
    case Array:
        value.payload = new ArrayData();
        break;
    case StringSetCase:
        value.payload = new CaseSet();
        break;
    case StringSetNoCase:
        value.payload = new NoCaseSet();
        break;
    case Location:
        value.payload = new SpecificLocationW();
        break;
    case ProgramStore:
        value.payload = new ProgramStorePtr();
        break;
    default:
        break;
    }
}

// Rewrites one string owned by this object, so the pointer stays the same while a later call
// changes its text. Int32 -7 gives "-7" and Double 2.5 gives "2.500000"; other types give an empty
// text.
StrStoreW *VariableStore::getString()
{
    if (!string)
        string = new StrStoreW();
    // "%lf" of a large double runs to over 300 digits.
    char digits[400];
    std::to_chars_result result{digits, std::errc()};
    if (type == Int32)
        result = std::to_chars(digits, digits + sizeof digits, value.int32);
    else if (type == Double)
        result = std::to_chars(digits, digits + sizeof digits, value.dbl, std::chars_format::fixed, 6);
    std::size_t n = result.ec == std::errc() ? std::size_t(result.ptr - digits) : 0;
    std::u16string text(digits, digits + n);
    string->setStringAndStringLength(text.c_str(), int(n));
    return string;
}

VariableStore::ArrayData *VariableStore::arrayData() const
{
    return type == Array ? static_cast<ArrayData *>(value.payload) : nullptr;
}

VariableStore::CaseSet *VariableStore::caseSet() const
{
    return type == StringSetCase ? static_cast<CaseSet *>(value.payload) : nullptr;
}

VariableStore::NoCaseSet *VariableStore::noCaseSet() const
{
    return type == StringSetNoCase ? static_cast<NoCaseSet *>(value.payload) : nullptr;
}

SpecificLocationW *VariableStore::location() const
{
    return type == Location ? static_cast<SpecificLocationW *>(value.payload) : nullptr;
}

VariableStore::ProgramStorePtr *VariableStore::programStore() const
{
    return type == ProgramStore ? static_cast<ProgramStorePtr *>(value.payload) : nullptr;
}
