#pragma once

#include <memory>
#include <tuple>
#include <utility>

namespace F2 {

// Marker of the model's immutable records.
struct IImmutable {};

// Closes the argument list of every immutable record's constructor, so that adding a field
// breaks every caller that has not been told about it.
struct IImmutableFinisherField {};

} // namespace F2

// Generates the shape every immutable record shares from one list of its fields:
//
//     #define ZR_FIELDS_MyRecord(F) F(int, id) F(std::string, name)
//     struct MyRecord : F2::IImmutable {
//         F2_IMMUTABLE_RECORD(MyRecord, ZR_FIELDS_MyRecord)
//     };
//
// gives const public fields in list order, the constructor taking them in that order followed
// by IImmutableFinisherField, toTuple() (references to the fields), fromTuple() and one
// set_<field>() per field that returns a new shared record differing in that field only.
// A field type holding a comma needs an alias.
#define F2_IMMUTABLE_MEMBER_(Type, Name) const Type Name;
#define F2_IMMUTABLE_PARAM_(Type, Name) Type Name##_,
#define F2_IMMUTABLE_INIT_(Type, Name) , Name(std::move(Name##_))
#define F2_IMMUTABLE_TIE_(Type, Name) , std::tie(Name)
#define F2_IMMUTABLE_COPY_(Type, Name) , std::tuple<Type>(Name)
#define F2_IMMUTABLE_INDEX_(Type, Name) FieldIndex_##Name,
#define F2_IMMUTABLE_SETTER_(Type, Name)                                                          \
    std::shared_ptr<const SelfType_> set_##Name(Type value) const                                 \
    {                                                                                             \
        auto fields = toValueTuple();                                                             \
        std::get<FieldIndex_##Name>(fields) = std::move(value);                                   \
        return fromTuple(std::move(fields));                                                      \
    }

#define F2_IMMUTABLE_RECORD(Record, FIELDS)                                                       \
    using SelfType_ = Record;                                                                     \
    FIELDS(F2_IMMUTABLE_MEMBER_)                                                                  \
    Record(FIELDS(F2_IMMUTABLE_PARAM_) F2::IImmutableFinisherField)                               \
        : F2::IImmutable() FIELDS(F2_IMMUTABLE_INIT_)                                             \
    {                                                                                             \
    }                                                                                             \
    Record(const Record&) = default;                                                              \
    Record& operator=(const Record&) = delete;                                                    \
    auto toTuple() const { return std::tuple_cat(std::tuple<>() FIELDS(F2_IMMUTABLE_TIE_)); }     \
    auto toValueTuple() const { return std::tuple_cat(std::tuple<>() FIELDS(F2_IMMUTABLE_COPY_)); } \
    template <typename Tuple>                                                                     \
    static std::shared_ptr<const Record> fromTuple(Tuple&& fields)                                \
    {                                                                                             \
        return std::apply(                                                                        \
            [](auto&&... values) {                                                                \
                return std::make_shared<const Record>(std::forward<decltype(values)>(values)...,  \
                                                      F2::IImmutableFinisherField{});             \
            },                                                                                    \
            std::forward<Tuple>(fields));                                                         \
    }                                                                                             \
    enum FieldIndex_ : std::size_t { FIELDS(F2_IMMUTABLE_INDEX_) FieldCount_ };                   \
    FIELDS(F2_IMMUTABLE_SETTER_)
