// VariableStore: a small typed value: text, integer, floating point, or one
// of a few owned payloads. Remembered values of the main window and message
// texts use it.
#pragma once

#include "foundation/PointerArrayManagerT.h"
#include "foundation/SpecificLocationW.h"
#include "foundation/StrStoreExW.h"
#include "foundation/StrStoreW.h"

#include <cstdint>
#include <memory>
#include <set>

class QVProgramStore;

class VariableStore {
public:
    enum DATATYPE : uint8_t {
        None = 0,
        Text = 1,         // kept in string
        Int32 = 2,
        Double = 3,
        Array = 101,      // ArrayData
        StringSetCase = 102,   // owning set of texts, ordered with case
        StringSetNoCase = 103, // owning set of texts, ordered ignoring case
        Location = 104,   // SpecificLocationW
        ProgramStore = 105, // std::shared_ptr<const QVProgramStore>
    };

    struct ArrayData {
        PointerArrayManagerT<VariableStore> *values; // owning, made empty
        PointerArrayManagerT<StrStoreExW> *names = nullptr;
        int32_t number = 0;
        ArrayData();
        ~ArrayData();
        ArrayData(const ArrayData &) = delete;
        ArrayData &operator=(const ArrayData &) = delete;
    };
    using CaseSet = std::set<StrStoreW *, StrStoreW::StrStoreW_Ptr_Less_Case>;
    using NoCaseSet = std::set<StrStoreW *, StrStoreW::StrStoreW_Ptr_Less_NoCase>;
    using ProgramStorePtr = std::shared_ptr<const QVProgramStore>;

    StrStoreW *string = nullptr; // owned, null until needed
    DATATYPE type = None;
    union {
        int32_t int32;
        double dbl;
        void *payload;
    } value{};

    VariableStore() = default;
    ~VariableStore();
    VariableStore(const VariableStore &) = delete;
    VariableStore &operator=(const VariableStore &) = delete;

    // Frees the old payload (type above 100), stores the type and makes a new
    // empty payload for 101-105; other types leave value alone.
    void setType(DATATYPE newType);
    // The string, made when missing: the integer ("%d") for type 2, the
    // double ("%lf") for type 3, the empty text for every other type (a text
    // value, type 1, is read from string directly).
    StrStoreW *getString();
    // Frees the payload of types 101-105; any other type raises Exception.
    void destruct_DATATYPE_100();

    // The payload when the type matches, else null.
    ArrayData *arrayData() const;
    CaseSet *caseSet() const;
    NoCaseSet *noCaseSet() const;
    SpecificLocationW *location() const;
    ProgramStorePtr *programStore() const;
};
