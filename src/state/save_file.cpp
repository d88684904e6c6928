/*
 * Converts a save record to and from a .NET binary serialization stream, and loads and stores that
 * stream through the game's storage. Encoding walks fixed member tables and writes the root object
 * first, with references to the arrays and the list that follow it. Decoding checks the input
 * against the same tables: a Reader takes bounded bytes, a Decoder collects objects by id, and
 * references are resolved once MessageEnd has been read, since they may point forward. The first
 * error is kept with its byte offset. Loading then repairs short flag arrays and an inventory with
 * impossible contents, and moves a file it cannot read or decode aside.
 */
#include "state/save_file.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <utility>

namespace {

// ---- format constants ----------------------------------------------------------------

enum RecordType : uint8_t {
    // These are the type bytes found in the stream, so the values are fixed by the format.
    // record_name also uses 0 to 17 as indexes into its table.
    kSerializationHeader = 0,
    kClassWithId = 1,
    kSystemClassWithMembers = 2,
    kClassWithMembers = 3,
    kSystemClassWithMembersAndTypes = 4,
    kClassWithMembersAndTypes = 5,
    kBinaryObjectString = 6,
    kBinaryArray = 7,
    kMemberPrimitiveTyped = 8,
    kMemberReference = 9,
    kObjectNull = 10,
    kMessageEnd = 11,
    kBinaryLibrary = 12,
    kObjectNullMultiple256 = 13,
    kObjectNullMultiple = 14,
    kArraySinglePrimitive = 15,
    kArraySingleObject = 16,
    kArraySingleString = 17,
    kMethodCall = 21,
    kMethodReturn = 22,
};

// Tells how a class member is stored, and so which type information follows the list of type
// bytes: a primitive type, a class name or nothing.
enum BinaryType : uint8_t {
    kPrimitive = 0,
    kString = 1,
    kObject = 2,
    kSystemClass = 3,
    kClass = 4,
    kObjectArray = 5,
    kStringArray = 6,
    kPrimitiveArray = 7,
};

// The element and value types the save record needs: Boolean for flags and resume, Int32 for list
// counters and items.
enum PrimitiveType : uint8_t { kBoolean = 1, kInt32 = 8 };

// Builds the readable name used in error messages. The table ends at 17, so 21 and 22 are handled
// apart, and 18 to 20 come out as unknown; the number is appended in all cases.
std::string record_name(uint8_t type) {
    static const char* const names[] = {"SerializationHeaderRecord",
                                        "ClassWithId",
                                        "SystemClassWithMembers",
                                        "ClassWithMembers",
                                        "SystemClassWithMembersAndTypes",
                                        "ClassWithMembersAndTypes",
                                        "BinaryObjectString",
                                        "BinaryArray",
                                        "MemberPrimitiveTyped",
                                        "MemberReference",
                                        "ObjectNull",
                                        "MessageEnd",
                                        "BinaryLibrary",
                                        "ObjectNullMultiple256",
                                        "ObjectNullMultiple",
                                        "ArraySinglePrimitive",
                                        "ArraySingleObject",
                                        "ArraySingleString"};
    std::string code = " (" + std::to_string(type) + ")";
    if (type < std::size(names)) return names[type] + code;
    if (type == kMethodCall) return "BinaryMethodCall" + code;
    if (type == kMethodReturn) return "BinaryMethodReturn" + code;
    return "unknown record type" + code;
}

// Takes any byte from the input: a value past the table gives "unknown BinaryType" with the number
// instead of an index out of range.
std::string binary_type_name(uint8_t type) {
    static const char* const names[] = {"Primitive", "String",      "Object",      "SystemClass",
                                        "Class",     "ObjectArray", "StringArray", "PrimitiveArray"};
    std::string code = " (" + std::to_string(type) + ")";
    return (type < std::size(names) ? names[type] : "unknown BinaryType") + code;
}

// Entries 0 and 4 are "?" placeholders that keep the later names at their own index, such as Int32
// at 8.
std::string primitive_name(uint8_t type) {
    static const char* const names[] = {
        "?",     "Boolean", "Byte",     "Char",     "?",      "Decimal", "Double", "Int16", "Int32", "Int64",
        "SByte", "Single",  "TimeSpan", "DateTime", "UInt16", "UInt32",  "UInt64", "Null",  "String"};
    std::string code = " (" + std::to_string(type) + ")";
    return (type < std::size(names) ? names[type] : "unknown PrimitiveType") + code;
}

// Ids the reference writer hands out for our graph: the root first, the
// library next, then every object in the order it is first referenced.
constexpr int32_t kRootId = 1;
// Shares one number sequence with the objects when writing, although the decoder keeps library ids
// and object ids in separate maps.
constexpr int32_t kLibraryId = 2;
constexpr int32_t kFirstFlagsId = 3;  // the six flag arrays take 3..8
// Follows the six flag arrays: 3 + 6 = 9. A seventh flag array would have to shift this id and
// kItemsId.
constexpr int32_t kListId = 9;
constexpr int32_t kItemsId = 10;

// The first six entries of kSaveMembers are the flag arrays, and the same index selects the
// member, its ObjectRef and its vector. All of those must keep one order.
constexpr int kFlagArrays = 6;

// One member of a class record as the stream declares it: its name, its
// BinaryType and the type information that follows for that BinaryType.
struct MemberDescription {
    // Compared with the names in a stream, so changing one makes existing saves fail as having an
    // unknown member.
    const char* name;
    uint8_t type;
    uint8_t primitive;       // Primitive and PrimitiveArray members
    const char* class_name;  // SystemClass members
};

// Members of the save record, in the record's field order.
constexpr MemberDescription kSaveMembers[] = {
    {"hit_arr", kPrimitiveArray, kBoolean, nullptr},  {"obj_eff_arr1", kPrimitiveArray, kBoolean, nullptr},
    {"obj_arr", kPrimitiveArray, kBoolean, nullptr},  {"seen_arr", kPrimitiveArray, kBoolean, nullptr},
    {"code_arr", kPrimitiveArray, kBoolean, nullptr}, {"door_arr", kPrimitiveArray, kBoolean, nullptr},
    {"inv_arr", kSystemClass, 0, kListClassName},     {"resume", kPrimitive, kBoolean, nullptr},
};
// Equals kFlagArrays, so inv_arr uses the last element of Object::refs, which has room for seven
// references.
constexpr int kInvMember = 6;
constexpr int kResumeMember = 7;

// The list's own fields: the slot array, the number of slots in use and a version counter. The
// index constants below must follow this order.
constexpr MemberDescription kListMembers[] = {
    {"_items", kObjectArray, 0, nullptr},
    {"_size", kPrimitive, kInt32, nullptr},
    {"_version", kPrimitive, kInt32, nullptr},
};
constexpr int kItemsMember = 0;
constexpr int kSizeMember = 1;
constexpr int kVersionMember = 2;

// ---- writing ---------------------------------------------------------------------------

struct Writer {
    // Grows as records are appended; encode_save moves it out at the end.
    std::vector<uint8_t> out;

    void u8(uint8_t v) { out.push_back(v); }
    // Writes four bytes, low byte first. The value goes through uint32_t so that shifting a
    // negative number is well defined: 400 becomes 90 01 00 00 and -1 becomes FF FF FF FF.
    void i32(int32_t v) {
        const auto u = static_cast<uint32_t>(v);
        out.push_back(static_cast<uint8_t>(u));
        out.push_back(static_cast<uint8_t>(u >> 8));
        out.push_back(static_cast<uint8_t>(u >> 16));
        out.push_back(static_cast<uint8_t>(u >> 24));
    }
    // LengthPrefixedString: the byte length in 7-bit groups, low group first,
    // then the UTF-8 bytes.
    void str(std::string_view s) {
        size_t n = s.size();
        // The high bit marks that another length byte follows. A length of 300 gives AC, leaves 2
        // after the shift, and then writes 02; a length below 128 takes a single byte.
        while (n >= 0x80) {
            u8(static_cast<uint8_t>(n | 0x80));
            n >>= 7;
        }
        u8(static_cast<uint8_t>(n));
        out.insert(out.end(), s.begin(), s.end());
    }
    // Refers to an object by id. The object may come later in the stream, which is how encode_save
    // writes the members of the root.
    void ref(int32_t id) {
        u8(kMemberReference);
        i32(id);
    }
    // A run of null array slots, in the shortest form the format has.
    void nulls(int64_t count) {
        // One null takes one byte, 2 to 255 take two and 256 or more take five. A count of zero
        // writes nothing, which is the case of a list filled to its capacity.
        if (count == 1) {
            u8(kObjectNull);
        } else if (count > 1 && count < 256) {
            u8(kObjectNullMultiple256);
            u8(static_cast<uint8_t>(count));
        } else if (count >= 256) {
            u8(kObjectNullMultiple);
            i32(static_cast<int32_t>(count));
        }
    }
};

// ---- reading ---------------------------------------------------------------------------

class Reader {
public:
    // Keeps the data pointer and the error reference without copying, so the buffer and the string
    // must outlive the reader.
    Reader(const uint8_t* data, size_t size, std::string& error) : data_(data), size_(size), error_(error) {}

    size_t pos() const { return pos_; }
    // Cannot wrap below zero, because pos_ advances only after need has confirmed that the bytes
    // are there.
    size_t left() const { return size_ - pos_; }

    // Records the first failure only: later ones are consequences of it.
    bool fail(size_t at, const std::string& what) {
        if (!failed_) error_ = "byte " + std::to_string(at) + ": " + what;
        failed_ = true;
        // The constant false lets callers write "return r_.fail(...)" from a function that reports
        // success as a bool.
        return false;
    }

    bool need(size_t n, const std::string& what) {
        // Compares with the bytes left instead of adding n to the position, so a very large n
        // cannot overflow the test.
        if (left() >= n) return true;
        return fail(pos_, "truncated: " + what + " needs " + std::to_string(n) + " byte" +
                              (n == 1 ? "" : "s") + ", " + std::to_string(left()) + " left");
    }

    // Leaves v untouched on failure, so callers must test the result unless they have already
    // checked that a byte is left.
    bool u8(uint8_t& v, const std::string& what) {
        if (!need(1, what)) return false;
        v = data_[pos_++];
        return true;
    }

    bool i32(int32_t& v, const std::string& what) {
        if (!need(4, what)) return false;
        // Bytes are widened to uint32_t before shifting, so a top byte of 0x80 or more does not
        // shift into the sign of an int. This is the inverse of Writer::i32.
        const uint32_t u = uint32_t{data_[pos_]} | uint32_t{data_[pos_ + 1]} << 8 |
                           uint32_t{data_[pos_ + 2]} << 16 | uint32_t{data_[pos_ + 3]} << 24;
        v = static_cast<int32_t>(u);
        pos_ += 4;
        return true;
    }

    bool boolean(bool& v, const std::string& what) {
        const size_t at = pos_;
        uint8_t b = 0;
        if (!u8(b, what)) return false;
        // Reports the offset taken before the read, since pos_ already stands behind the bad byte.
        if (b > 1) return fail(at, what + " is " + std::to_string(b) + ", not a Boolean (0 or 1)");
        v = b == 1;
        return true;
    }

    bool str(std::string& s, const std::string& what) {
        const size_t at = pos_;
        uint32_t length = 0;
        // Collects seven bits per byte, low group first. AC 02 gives 0x2C, then 2 << 7 = 256,
        // together 300.
        for (int shift = 0;; shift += 7) {
            uint8_t b = 0;
            if (!u8(b, "length of " + what)) return false;
            // The fifth byte may add only three bits, which limits the length to 0x7FFFFFFF. The
            // test also refuses a continuation bit here, so the loop ends after five bytes at the
            // latest.
            if (shift == 28 && b > 0x07) return fail(at, "invalid length prefix of " + what);
            length |= uint32_t{b & 0x7fu} << shift;
            if (!(b & 0x80)) break;
        }
        // Checked before the string is filled, so a length larger than the remaining input fails
        // without an allocation of that size.
        if (!need(length, what)) return false;
        s.assign(reinterpret_cast<const char*>(data_ + pos_), length);
        pos_ += length;
        return true;
    }

    // Hands out a pointer into the input itself; it stays valid only while the caller's buffer
    // does.
    bool bytes(const uint8_t*& p, size_t n, const std::string& what) {
        if (!need(n, what)) return false;
        p = data_ + pos_;
        pos_ += n;
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    std::string& error_;
    bool failed_ = false;
};

// A member value that is an object: null, or the id of a record.
struct ObjectRef {
    bool null = true;
    int32_t id = 0;
    size_t at = 0;  // where the value (reference, null or inline record) starts
};

// The kind is fixed when a record is read, and follow compares it with what the referring member
// needs.
enum class Kind { Flags, Items, SaveData, List };

const char* kind_name(Kind k) {
    switch (k) {
        case Kind::Flags:
            return "a Boolean array";
        case Kind::Items:
            return "an object array";
        case Kind::SaveData:
            return "a Global+SaveData object";
        case Kind::List:
            return "an ArrayList";
    }
    // Reached only for a value outside the enum; it gives the function a result on that path too.
    return "?";
}

// A filled slot of the object array. Its index is kept because null slots are not stored, and `at`
// lets resolve point at the slot when it breaks a rule of the list.
struct Item {
    int32_t index;
    int32_t value;
    size_t at;
};

// One object of the graph, as read.
struct Object {
    Kind kind = Kind::Flags;
    int32_t id = 0;
    size_t at = 0;
    // Set when the root or one of its members leads here. An object still unset at the end makes
    // the decoding fail.
    bool reached = false;
    std::vector<bool> flags;          // Flags
    int32_t length = 0;               // Items: slot count
    std::vector<Item> items;          // Items: the non-null slots, in index order
    ObjectRef refs[kFlagArrays + 1];  // SaveData: flag arrays then inv_arr; List: _items
    bool resume = false;              // SaveData
    int32_t size = 0, version = 0;    // List
    // Offset of the _size value, kept because it can be judged only once the slot array is known.
    size_t size_at = 0;
};

// Nesting of inline records; the save graph needs three levels.
constexpr int kMaxDepth = 16;

class Decoder {
public:
    Decoder(const uint8_t* data, size_t size, std::string& error) : r_(data, size, error), size_(size) {}

    // Reads the header, then top-level records until MessageEnd, and only then links the objects.
    // Libraries may stand between the records, but must precede the class that names them.
    bool run(SaveRecord& out) {
        // This check comes first because header reads its type byte without testing the result.
        if (size_ == 0) return r_.fail(0, "the data is empty");
        int32_t root = 0;
        if (!header(root)) return false;
        for (;;) {
            const size_t at = r_.pos();
            if (r_.left() == 0) return r_.fail(at, "truncated: the data ends before MessageEnd");
            uint8_t type = 0;
            // The result can be ignored, as the lines above have established that a byte is left.
            r_.u8(type, "record type");
            if (type == kMessageEnd) break;
            if (type == kBinaryLibrary) {
                if (!library(at)) return false;
                continue;
            }
            int32_t id = 0;
            // The id returned for a top-level record is not needed here: add has stored the
            // object, and resolve finds it by id.
            if (!object_record(type, at, 0, "the stream", id)) return false;
        }
        // The stream must end exactly at MessageEnd, so a file with extra bytes behind a complete
        // record is refused.
        if (r_.left() != 0)
            return r_.fail(r_.pos(), std::to_string(r_.left()) + " unexpected byte" +
                                         (r_.left() == 1 ? "" : "s") + " after MessageEnd");
        return resolve(root, out);
    }

private:
    bool header(int32_t& root) {
        uint8_t type = 0;
        // Cannot fail here, because run has already refused empty data.
        r_.u8(type, "record type");
        if (type != kSerializationHeader)
            return r_.fail(0, "not a save stream: first record is " + record_name(type) +
                                  ", expected SerializationHeaderRecord (0)");
        const size_t root_at = r_.pos();
        // The header id is read to move past it and accepted whatever its value; the root id and
        // the version are checked.
        int32_t header_id = 0, major = 0, minor = 0;
        if (!r_.i32(root, "SerializationHeaderRecord RootId") ||
            !r_.i32(header_id, "SerializationHeaderRecord HeaderId"))
            return false;
        const size_t version_at = r_.pos();
        if (!r_.i32(major, "SerializationHeaderRecord MajorVersion") ||
            !r_.i32(minor, "SerializationHeaderRecord MinorVersion"))
            return false;
        if (major != 1 || minor != 0)
            return r_.fail(version_at, "unsupported format version " + std::to_string(major) + "." +
                                           std::to_string(minor) + ", expected 1.0");
        if (root <= 0)
            return r_.fail(root_at, "RootId " + std::to_string(root) + " is not a positive object id");
        // Kept for resolve, which reports a missing root at the place where the header named it.
        root_at_ = root_at;
        return true;
    }

    bool library(size_t at) {
        int32_t id = 0;
        std::string name;
        if (!r_.i32(id, "BinaryLibrary LibraryId") || !r_.str(name, "BinaryLibrary LibraryName"))
            return false;
        // emplace leaves the existing entry alone and returns false for a known id, so one call
        // both detects a duplicate and stores a new library.
        if (!libraries_.emplace(id, at).second)
            return r_.fail(at, "LibraryId " + std::to_string(id) + " is defined twice");
        return true;
    }

    // Parses an object record whose type byte at `at` has been read.
    bool object_record(uint8_t type, size_t at, int depth, const std::string& where, int32_t& id) {
        // These four record types can define an object of the save graph. Class records lead back
        // here through member_value, which is why the depth is passed along.
        switch (type) {
            case kClassWithMembersAndTypes:
            case kSystemClassWithMembersAndTypes:
                return class_record(type, at, depth, id);
            case kArraySinglePrimitive:
                return flag_array(at, id);
            case kArraySingleObject:
                return item_array(at, id);
            default:
                return r_.fail(at, "unexpected " + record_name(type) + " in " + where);
        }
    }

    // Serves object definitions and references alike, so zero and negative ids are refused in
    // both. Whether a referenced id exists is tested later, in follow.
    bool object_id(int32_t& id, const std::string& record) {
        const size_t at = r_.pos();
        if (!r_.i32(id, record + " ObjectId")) return false;
        if (id <= 0) return r_.fail(at, record + " ObjectId " + std::to_string(id) + " is not positive");
        return true;
    }

    // Stores a finished object under its index rather than a pointer, because objects_ may
    // reallocate as it grows. Objects are added after their members are read, so an inline child
    // stands before its parent in the vector.
    bool add(Object&& o) {
        const auto [it, fresh] = by_id_.emplace(o.id, objects_.size());
        if (!fresh)
            return r_.fail(o.at, "object id " + std::to_string(o.id) +
                                     " is already used by the record at byte " +
                                     std::to_string(objects_[it->second].at));
        objects_.push_back(std::move(o));
        return true;
    }

    // Reads one class record in the stream's order: id, class name, member count, all names, all
    // type bytes, all type information, the library id for the save class, and finally the values.
    // Each part is checked before the next is read.
    bool class_record(uint8_t type, size_t at, int depth, int32_t& id) {
        // The record type alone selects the class: ClassWithMembersAndTypes must be the save
        // record and SystemClassWithMembersAndTypes the list. The class name is then checked
        // against that choice.
        const bool is_save = type == kClassWithMembersAndTypes;
        const std::string record = record_name(type);
        const MemberDescription* members = is_save ? kSaveMembers : kListMembers;
        const int member_count = is_save ? int(std::size(kSaveMembers)) : int(std::size(kListMembers));
        const char* expected_class = is_save ? kSaveClassName : kListClassName;

        Object o;
        o.kind = is_save ? Kind::SaveData : Kind::List;
        o.at = at;
        if (!object_id(o.id, record)) return false;
        id = o.id;

        const size_t name_at = r_.pos();
        std::string name;
        if (!r_.str(name, record + " class name")) return false;
        if (name != expected_class)
            return r_.fail(name_at,
                           record + " names class \"" + name + "\", expected \"" + expected_class + "\"");

        const size_t count_at = r_.pos();
        int32_t count = 0;
        if (!r_.i32(count, name + " MemberCount")) return false;
        // An exact count, together with the checks for unknown and repeated names below, means
        // that no member can be missing. It also bounds the size of the slot vector.
        if (count != member_count)
            return r_.fail(count_at, name + " has " + std::to_string(count) + " members, expected " +
                                         std::to_string(member_count));

        // slot[i]: which of our members the stream's i-th member is.
        std::vector<int> slot(size_t(count), -1);
        for (int i = 0; i < count; ++i) {
            const size_t member_at = r_.pos();
            std::string member;
            if (!r_.str(member, name + " member name")) return false;
            // Members are matched by name, so their order in the stream is free. If "resume" comes
            // first, slot[0] is 7 and the later loops read its type and value first.
            for (int k = 0; k < member_count; ++k)
                if (member == members[k].name) slot[size_t(i)] = k;
            if (slot[size_t(i)] < 0)
                return r_.fail(member_at, name + " has an unknown member \"" + member + "\"");
            for (int j = 0; j < i; ++j)
                if (slot[size_t(j)] == slot[size_t(i)])
                    return r_.fail(member_at, name + " names member \"" + member + "\" twice");
        }

        // Type bytes for all members come before any type information, so this loop and the next
        // cannot be merged without misreading the stream.
        for (int i = 0; i < count; ++i) {
            const MemberDescription& m = members[slot[size_t(i)]];
            const size_t type_at = r_.pos();
            uint8_t t = 0;
            if (!r_.u8(t, std::string("BinaryType of ") + m.name)) return false;
            if (t != m.type)
                return r_.fail(type_at, std::string("member ") + m.name + " has type " + binary_type_name(t) +
                                            ", expected " + binary_type_name(m.type));
        }
        for (int i = 0; i < count; ++i) {
            const MemberDescription& m = members[slot[size_t(i)]];
            const size_t info_at = r_.pos();
            // An object array such as _items has no type information, so neither branch reads
            // anything for it.
            if (m.type == kPrimitive || m.type == kPrimitiveArray) {
                uint8_t p = 0;
                if (!r_.u8(p, std::string("primitive type of ") + m.name)) return false;
                if (p != m.primitive)
                    return r_.fail(info_at, std::string("member ") + m.name + " has primitive type " +
                                                primitive_name(p) + ", expected " +
                                                primitive_name(m.primitive));
            } else if (m.type == kSystemClass) {
                std::string cls;
                if (!r_.str(cls, std::string("class name of ") + m.name)) return false;
                if (cls != m.class_name)
                    return r_.fail(info_at, std::string("member ") + m.name + " has class \"" + cls +
                                                "\", expected \"" + m.class_name + "\"");
            }
        }

        // Only the save class carries a library id; the system class record goes straight on to
        // its values.
        if (is_save) {
            const size_t lib_at = r_.pos();
            int32_t library_id = 0;
            if (!r_.i32(library_id, name + " LibraryId")) return false;
            if (!libraries_.count(library_id))
                return r_.fail(lib_at, name + " LibraryId " + std::to_string(library_id) +
                                           " does not name an earlier BinaryLibrary");
        }

        // Values follow the stream's member order, not ours. Primitive values are bare bytes,
        // while object members start with a record type byte.
        for (int i = 0; i < count; ++i) {
            const int k = slot[size_t(i)];
            const MemberDescription& m = members[k];
            const std::string what = std::string("value of ") + m.name;
            if (is_save && k == kResumeMember) {
                if (!r_.boolean(o.resume, what)) return false;
            } else if (!is_save && (k == kSizeMember || k == kVersionMember)) {
                const size_t value_at = r_.pos();
                int32_t v = 0;
                if (!r_.i32(v, what)) return false;
                if (k == kSizeMember) {
                    o.size = v;
                    o.size_at = value_at;
                } else {
                    o.version = v;
                }
            } else {
                // For the save class k runs from 0 to 6 here, matching refs. The list has a single
                // object member, _items, which is stored in refs[0].
                ObjectRef& ref = o.refs[is_save ? k : 0];
                if (!member_value(ref, depth, m.name)) return false;
            }
        }
        // The object is registered after its members, so an id that an inline child has already
        // taken is reported at this outer record.
        return add(std::move(o));
    }

    // The value of an object-typed member: a reference, a null or an inline
    // object record (libraries may come first).
    bool member_value(ObjectRef& ref, int depth, const char* member) {
        // Repeats only after a library record; the other cases return with a value or an error.
        for (;;) {
            const size_t at = r_.pos();
            uint8_t type = 0;
            if (!r_.u8(type, std::string("record of ") + member)) return false;
            ref.at = at;
            switch (type) {
                case kBinaryLibrary:
                    if (!library(at)) return false;
                    // Continues the enclosing loop, not the switch, so the record after the
                    // library is read as the member's value.
                    continue;
                case kObjectNull:
                    ref.null = true;
                    return true;
                case kMemberReference:
                    ref.null = false;
                    return object_id(ref.id, std::string("MemberReference of ") + member);
                case kClassWithMembersAndTypes:
                case kSystemClassWithMembersAndTypes:
                case kArraySinglePrimitive:
                case kArraySingleObject:
                    // Top-level records have depth 0 and an inline one adds 1, so a class at depth
                    // 16 may hold references but no further inline records. This bounds the
                    // recursion on any input.
                    if (depth >= kMaxDepth) return r_.fail(at, "records nested too deeply");
                    ref.null = false;
                    // The nested record writes its id straight into ref, so an inline object is
                    // later found in the same way as a referenced one.
                    return object_record(type, at, depth + 1, std::string("member ") + member, ref.id);
                default:
                    return r_.fail(at, "unexpected " + record_name(type) + " as the value of " + member);
            }
        }
    }

    // Zero is accepted, as an empty array is valid. Refusing negative values makes the later
    // conversion to size_t correct.
    bool array_length(int32_t& length, const std::string& record) {
        const size_t at = r_.pos();
        if (!r_.i32(length, record + " Length")) return false;
        if (length < 0) return r_.fail(at, record + " Length " + std::to_string(length) + " is negative");
        return true;
    }

    // Reads a whole flag array: id, length, element type and then one byte per flag.
    bool flag_array(size_t at, int32_t& id) {
        const std::string record = record_name(kArraySinglePrimitive);
        Object o;
        o.kind = Kind::Flags;
        o.at = at;
        int32_t length = 0;
        if (!object_id(o.id, record) || !array_length(length, record)) return false;
        id = o.id;
        const size_t type_at = r_.pos();
        uint8_t p = 0;
        if (!r_.u8(p, record + " PrimitiveType")) return false;
        if (p != kBoolean)
            return r_.fail(type_at, "array " + std::to_string(o.id) + " holds " + primitive_name(p) +
                                        ", expected Boolean (1)");
        const size_t data_at = r_.pos();
        const uint8_t* bytes = nullptr;
        // Confirms that all the bytes are present before flags is resized, so a false length
        // cannot cause a large allocation.
        if (!r_.bytes(bytes, size_t(length), "Boolean array " + std::to_string(o.id))) return false;
        o.flags.resize(size_t(length));
        for (size_t i = 0; i < size_t(length); ++i) {
            // A byte other than 0 or 1 is refused rather than read as true, and the offset
            // reported is that of the element itself.
            if (bytes[i] > 1)
                return r_.fail(data_at + i, "element " + std::to_string(i) + " of Boolean array " +
                                                std::to_string(o.id) + " is " + std::to_string(bytes[i]) +
                                                ", not 0 or 1");
            o.flags[i] = bytes[i] == 1;
        }
        return add(std::move(o));
    }

    // The list's slots: typed Int32 values and nulls in any of the three forms.
    bool item_array(size_t at, int32_t& id) {
        const std::string record = record_name(kArraySingleObject);
        Object o;
        o.kind = Kind::Items;
        o.at = at;
        if (!object_id(o.id, record) || !array_length(o.length, record)) return false;
        id = o.id;
        const std::string array = "object array " + std::to_string(o.id);
        // Counts slots, nulls included, in 64 bits, and stays at or below the length because runs
        // are checked against the room left. For a length of zero the loop does not run.
        int64_t filled = 0;
        while (filled < o.length) {
            const size_t item_at = r_.pos();
            const int64_t room = o.length - filled;
            const std::string slot = "slot " + std::to_string(filled) + " of " + array;
            uint8_t type = 0;
            if (!r_.u8(type, slot)) return false;
            if (type == kMemberPrimitiveTyped) {
                const size_t prim_at = r_.pos();
                uint8_t p = 0;
                int32_t v = 0;
                if (!r_.u8(p, "primitive type of " + slot)) return false;
                if (p != kInt32)
                    return r_.fail(prim_at, slot + " holds " + primitive_name(p) + ", expected Int32 (8)");
                if (!r_.i32(v, slot)) return false;
                // filled only grows, so items end up in ascending index order, which resolve
                // relies on.
                o.items.push_back({int32_t(filled), v, item_at});
                ++filled;
            } else if (type == kObjectNull) {
                ++filled;
            } else if (type == kObjectNullMultiple256 || type == kObjectNullMultiple) {
                int64_t run = 0;
                if (type == kObjectNullMultiple256) {
                    uint8_t n = 0;
                    if (!r_.u8(n, "ObjectNullMultiple256 NullCount")) return false;
                    // A run of zero would use up input without filling a slot, so it is treated as
                    // an error in both null forms.
                    if (n == 0) return r_.fail(item_at, "ObjectNullMultiple256 NullCount is 0");
                    run = n;
                } else {
                    int32_t n = 0;
                    if (!r_.i32(n, "ObjectNullMultiple NullCount")) return false;
                    if (n <= 0)
                        return r_.fail(item_at, "ObjectNullMultiple NullCount " + std::to_string(n) +
                                                    " is not positive");
                    run = n;
                }
                // With a length of 4 and one slot filled there is room for 3, so a run of 4 fails
                // here and a run of 3 completes the array.
                if (run > room)
                    return r_.fail(item_at, "a run of " + std::to_string(run) + " nulls at " + slot +
                                                " overruns its length " + std::to_string(o.length));
                filled += run;
            } else {
                return r_.fail(item_at,
                               slot + " is a " + record_name(type) + ", expected an Int32 or a null");
            }
        }
        return add(std::move(o));
    }

    // ---- the graph -------------------------------------------------------------------

    bool follow(const ObjectRef& ref, Kind kind, const std::string& member, Object*& out) {
        // Turns a reference into the object it names and marks that object as reached. It fails on
        // a null, on an id that was not read and on an object of another kind, and sets out only
        // when the id was found.
        if (ref.null) return r_.fail(ref.at, "member " + member + " is null");
        const auto it = by_id_.find(ref.id);
        if (it == by_id_.end())
            return r_.fail(ref.at, "member " + member + " refers to object " + std::to_string(ref.id) +
                                       ", which is not in the stream");
        out = &objects_[it->second];
        if (out->kind != kind)
            return r_.fail(ref.at, "member " + member + " refers to object " + std::to_string(ref.id) +
                                       " (byte " + std::to_string(out->at) + "), " + kind_name(out->kind) +
                                       ", expected " + kind_name(kind));
        // Marking is repeatable: two members may refer to one array, and each then gets its own
        // copy of the flags.
        out->reached = true;
        return true;
    }

    // Links the objects read into a save record, starting at the root id. It fills out as it goes,
    // so a failure can leave out partly written.
    bool resolve(int32_t root_id, SaveRecord& out) {
        const auto it = by_id_.find(root_id);
        if (it == by_id_.end())
            return r_.fail(root_at_, "the root object " + std::to_string(root_id) + " is not in the stream");
        Object& root = objects_[it->second];
        if (root.kind != Kind::SaveData)
            return r_.fail(root.at, "the root object is " + std::string(kind_name(root.kind)) +
                                        ", expected " + kind_name(Kind::SaveData));
        root.reached = true;

        // The vectors must be listed in the order of kSaveMembers, because index i also picks the
        // reference and the name in the loop below.
        std::vector<bool>* flags[kFlagArrays] = {&out.hit_arr,  &out.obj_eff_arr1, &out.obj_arr,
                                                 &out.seen_arr, &out.code_arr,     &out.door_arr};
        for (int i = 0; i < kFlagArrays; ++i) {
            Object* array = nullptr;
            if (!follow(root.refs[i], Kind::Flags, kSaveMembers[i].name, array)) return false;
            *flags[i] = array->flags;
        }

        Object* list = nullptr;
        Object* slots = nullptr;
        // The first call must succeed before list is dereferenced in the second; the short-circuit
        // provides this.
        if (!follow(root.refs[kInvMember], Kind::List, kSaveMembers[kInvMember].name, list) ||
            !follow(list->refs[kItemsMember], Kind::Items, kListMembers[kItemsMember].name, slots))
            return false;
        if (list->size < 0)
            return r_.fail(list->size_at, "ArrayList _size " + std::to_string(list->size) + " is negative");
        // _size counts the slots in use and the array length is the capacity, so the first may not
        // be larger than the second.
        if (list->size > slots->length)
            return r_.fail(list->size_at, "ArrayList _size " + std::to_string(list->size) +
                                              " exceeds its capacity " + std::to_string(slots->length));
        out.inv_items.clear();
        for (const Item& item : slots->items) {
            if (item.index >= list->size)
                return r_.fail(item.at, "slot " + std::to_string(item.index) +
                                            " of the list holds a value past _size " +
                                            std::to_string(list->size));
            // Items are in index order, so a gap shows as an index ahead of the number collected.
            // With _size 3 and values in slots 0 and 2, the loop stops at slot 2 with one item,
            // and the check below reports item 1 as null.
            if (item.index != int32_t(out.inv_items.size())) break;
            out.inv_items.push_back(item.value);
        }
        if (int32_t(out.inv_items.size()) < list->size)
            return r_.fail(slots->at,
                           "item " + std::to_string(out.inv_items.size()) + " of the list is null");
        // Capacity and version do not affect the items, but keeping them lets encode_save write
        // them back.
        out.inv_capacity = slots->length;
        out.inv_version = list->version;
        out.resume = root.resume;

        // Accepts no leftovers: a well-formed object that neither the root nor the list refers to
        // still fails the decoding.
        for (const Object& o : objects_)
            if (!o.reached)
                return r_.fail(o.at, "object " + std::to_string(o.id) + " is not part of the save record");
        return true;
    }

    Reader r_;
    size_t size_;
    // The root id starts right after the one-byte record type, hence 1; header stores the same
    // offset once it has been read.
    size_t root_at_ = 1;
    std::vector<Object> objects_;
    std::map<int32_t, size_t> by_id_;      // object id -> index in objects_
    std::map<int32_t, size_t> libraries_;  // library id -> byte offset
};

}  // namespace

// Gives the number of slots to write: the given capacity if the items fit, otherwise doubled until
// they do. Capacity 4 with 9 items goes to 8 and then 16. No items and capacity 0 stay at 0.
int32_t save_list_capacity(size_t item_count, int32_t capacity) {
    const auto n = int64_t(item_count);
    if (capacity >= 0 && capacity >= n) return capacity;
    // Growth from zero, or from a negative capacity, starts at 4, so 5 items give 8. The 64-bit
    // type keeps doubling from overflowing before the result is limited to INT32_MAX.
    int64_t c = capacity > 0 ? capacity : 4;
    while (c < n) c *= 2;
    return int32_t(std::min<int64_t>(c, INT32_MAX));
}

// Writes the records in the order of their ids, with the root's members as forward references. The
// layout must agree with what Decoder::class_record, flag_array and item_array read.
std::vector<uint8_t> encode_save(const SaveRecord& record) {
    const std::vector<bool>* flags[kFlagArrays] = {&record.hit_arr,  &record.obj_eff_arr1, &record.obj_arr,
                                                   &record.seen_arr, &record.code_arr,     &record.door_arr};
    const int32_t size = int32_t(record.inv_items.size());
    const int32_t capacity = save_list_capacity(record.inv_items.size(), record.inv_capacity);

    Writer w;
    size_t flag_bytes = 0;
    for (const auto* f : flags) flag_bytes += f->size();
    // An estimate that saves reallocations: one byte per flag, six per item and 400 for the rest.
    // A larger stream still works, as the vector grows.
    w.out.reserve(400 + flag_bytes + 6 * record.inv_items.size());

    w.u8(kSerializationHeader);
    w.i32(kRootId);
    w.i32(-1);  // HeaderId: no header objects
    w.i32(1);   // MajorVersion
    w.i32(0);   // MinorVersion

    w.u8(kBinaryLibrary);
    w.i32(kLibraryId);
    w.str(kScriptLibraryDisplayName);

    // Names, type bytes and type information are written in three separate passes because the
    // format groups them that way instead of member by member.
    w.u8(kClassWithMembersAndTypes);
    w.i32(kRootId);
    w.str(kSaveClassName);
    w.i32(int32_t(std::size(kSaveMembers)));
    for (const MemberDescription& m : kSaveMembers) w.str(m.name);
    for (const MemberDescription& m : kSaveMembers) w.u8(m.type);
    for (const MemberDescription& m : kSaveMembers) {
        // The save members are primitives, primitive arrays or one system class, so whatever is
        // not the class has a primitive type byte to write.
        if (m.type == kSystemClass)
            w.str(m.class_name);
        else
            w.u8(m.primitive);
    }
    // The library id closes the class description and must match the BinaryLibrary record above,
    // or decoding refuses the class.
    w.i32(kLibraryId);
    // From here on come the values, in kSaveMembers order: references to objects 3 to 8, then to
    // the list, then resume as a bare byte.
    for (int i = 0; i < kFlagArrays; ++i) w.ref(kFirstFlagsId + i);
    w.ref(kListId);
    w.u8(record.resume ? 1 : 0);

    // The ids written here must be the ones referred to above; array i has id 3 + i.
    for (int i = 0; i < kFlagArrays; ++i) {
        w.u8(kArraySinglePrimitive);
        w.i32(kFirstFlagsId + i);
        w.i32(int32_t(flags[i]->size()));
        w.u8(kBoolean);
        for (bool b : *flags[i]) w.u8(b ? 1 : 0);
    }

    // The list belongs to a system class, so no library id is written between its type information
    // and its values.
    w.u8(kSystemClassWithMembersAndTypes);
    w.i32(kListId);
    w.str(kListClassName);
    w.i32(int32_t(std::size(kListMembers)));
    for (const MemberDescription& m : kListMembers) w.str(m.name);
    for (const MemberDescription& m : kListMembers) w.u8(m.type);
    // _items is an object array and has no type information, so it is skipped; only _size and
    // _version add a byte.
    for (const MemberDescription& m : kListMembers)
        if (m.type == kPrimitive) w.u8(m.primitive);
    w.ref(kItemsId);
    w.i32(size);
    w.i32(record.inv_version);

    w.u8(kArraySingleObject);
    w.i32(kItemsId);
    // The array length is the capacity, not the item count, so the items and the nulls after them
    // must add up to exactly this number.
    w.i32(capacity);
    for (int32_t v : record.inv_items) {
        // Items sit in an object array, so each value carries its own record type and primitive
        // type: six bytes with the number.
        w.u8(kMemberPrimitiveTyped);
        w.u8(kInt32);
        w.i32(v);
    }
    // Fills the unused slots. Five items with capacity 8 leave three nulls, written as the bytes
    // 0D 03; a full list adds nothing.
    w.nulls(int64_t(capacity) - size);

    w.u8(kMessageEnd);
    // The explicit move is needed because out is a member of the local Writer; a plain return
    // would copy the vector.
    return std::move(w.out);
}

// Decodes one complete stream. On success error is empty; on failure it holds the first problem
// and out may be partly filled, so pass a record that can be thrown away.
bool decode_save(const uint8_t* data, size_t size, SaveRecord& out, std::string& error) {
    error.clear();
    Decoder decoder(data, size, error);
    return decoder.run(out);
}

// ---- what the game calls ------------------------------------------------------------------

namespace save {

// The whole stream is built in memory before storage is called, and the result and error text are
// those of the storage write.
bool write(eng::Storage& storage, const std::string& path, const SaveData& data, std::string& error) {
    return storage.write(path, encode_save(data), error);
}

// Brings flag arrays shorter than kFlagCount up to that length, leaving existing flags and longer
// arrays as they are. Returns the arrays changed with their old sizes, such as "seen_arr (3),
// door_arr (0)", or "" when none was short.
std::string extend_short_flags(SaveData& data) {
    const std::pair<const char*, std::vector<bool>*> arrays[] = {
        {"hit_arr", &data.hit_arr},   {"obj_eff_arr1", &data.obj_eff_arr1}, {"obj_arr", &data.obj_arr},
        {"seen_arr", &data.seen_arr}, {"code_arr", &data.code_arr},         {"door_arr", &data.door_arr}};
    std::string extended;
    for (const auto& [name, flags] : arrays) {
        if (flags->size() >= kFlagCount) continue;
        if (!extended.empty()) extended += ", ";
        // The size is noted before the resize, so the message shows what the file held.
        extended += std::string(name) + " (" + std::to_string(flags->size()) + ")";
        flags->resize(kFlagCount, false);
    }
    return extended;
}

// Removes inventory values the game cannot hold: zeros beyond kEmptySlots, repeats of an item, and
// numbers outside 1 to kFlagCount - 1. The kept values stay in order. If 5 is in range, the list
// 5, 5, -1 becomes 5, and the result is "1 repeated and 1 impossible (-1)".
std::string keep_possible_items(SaveData& data) {
    std::vector<bool> held(kFlagCount, false);
    size_t empty = 0, repeated = 0, impossible = 0;
    std::string examples;  // the first few impossible items
    std::vector<int32_t> kept;
    for (int32_t v : data.inv_items) {
        if (v == 0) {
            // Zero stands for an empty slot and may occur several times; the first kEmptySlots
            // zeros keep their place among the items.
            if (++empty <= kEmptySlots) kept.push_back(v);
        } else if (v < 0 || v >= int32_t(kFlagCount)) {
            // All impossible values are counted, but only the first three are quoted, which keeps
            // the message short for a badly damaged list.
            if (++impossible <= 3) examples += (examples.empty() ? "" : ", ") + std::to_string(v);
        } else if (held[size_t(v)]) {
            // The range test above must come first, since v is used as an index into held.
            ++repeated;
        } else {
            held[size_t(v)] = true;
            kept.push_back(v);
        }
    }
    // The comparison guards the subtraction, which would wrap around for unsigned counts when
    // there are fewer zeros than allowed.
    const size_t extra_empty = empty > kEmptySlots ? empty - kEmptySlots : 0;
    // Nothing was dropped, so the list is left untouched and the empty text tells load that there
    // is nothing to report.
    if (extra_empty == 0 && repeated == 0 && impossible == 0) return "";
    data.inv_items = std::move(kept);
    std::string what;
    if (extra_empty > 0)
        what = std::to_string(extra_empty) + " empty slots past the first " + std::to_string(kEmptySlots);
    if (repeated > 0) what += (what.empty() ? "" : " and ") + std::to_string(repeated) + " repeated";
    if (impossible > 0)
        what += (what.empty() ? "" : " and ") + std::to_string(impossible) + " impossible (" + examples +
                (impossible > 3 ? ", ...)" : ")");
    return what;
}

// Reads and decodes the save at path. Only Loaded changes data; Missing leaves message empty,
// Damaged explains the problem, and Loaded sets message only when something was repaired.
LoadResult load(eng::Storage& storage, const std::string& path, SaveData& data, std::string& message) {
    message.clear();
    storage.remove_leftovers(path);

    std::vector<uint8_t> bytes;
    std::string problem;
    switch (storage.read(path, bytes, problem)) {
        case eng::ReadResult::Missing:
            return LoadResult::Missing;
        // A file that cannot be read takes the same way as one that cannot be decoded: it is moved
        // aside and reported as Damaged.
        case eng::ReadResult::Failed:
            break;
        case eng::ReadResult::Read: {
            // Decoding goes into a local record because a failure can leave it half filled; the
            // caller's data is replaced only after decoding and repair.
            SaveData read;
            std::string parse_error;
            if (decode_save(bytes.data(), bytes.size(), read, parse_error)) {
                const std::string extended = extend_short_flags(read);
                if (!extended.empty())
                    message = path + ": arrays shorter than " + std::to_string(kFlagCount) +
                              " flags extended with false: " + extended;
                // Joins a second repair to the first with "; ", and puts the path in front only if
                // the flag message has not already done so.
                if (const std::string dropped = keep_possible_items(read); !dropped.empty())
                    message += (message.empty() ? path + ": " : "; ") +
                               "inventory items dropped: " + dropped + "; each item from 1 to " +
                               std::to_string(kFlagCount - 1) + " is kept once";
                data = std::move(read);
                return LoadResult::Loaded;
            }
            problem = "the save file " + path + " is damaged: " + parse_error;
            break;
        }
    }

    std::string moved_to, move_error;
    // Whether or not the move succeeds, the result is Damaged; the message then gives either the
    // new place or the reason the move failed, after the original problem.
    if (storage.move_aside(path, kDamagedSuffix, moved_to, move_error))
        message = problem + "; moved aside to " + moved_to;
    else
        message = problem + "; " + move_error;
    return LoadResult::Damaged;
}

}  // namespace save
