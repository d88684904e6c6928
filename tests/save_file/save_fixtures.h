// Save streams assembled by hand, record by record, from the layout of the
// binary format (all integers little-endian, strings as a length byte then
// the characters). They are the reference the encoder must reproduce; nothing
// here calls the code under test.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "state/save_file.h"

namespace fixtures {

struct Bytes {
    std::vector<uint8_t> v;
    Bytes& operator+=(std::initializer_list<uint8_t> b) {
        v.insert(v.end(), b);
        return *this;
    }
    Bytes& operator+=(std::string_view text) {
        v.insert(v.end(), text.begin(), text.end());
        return *this;
    }
    Bytes& falses(size_t n) {
        v.insert(v.end(), n, 0x00);
        return *this;
    }
};

// Byte offsets of the records in both fixtures (worked out by hand; the
// tests check that the fixtures agree with them).
constexpr size_t kLibraryAt = 17;        // after the 17-byte header
constexpr size_t kClassAt = 96;          // library: 1 + 4 + 1 + 73
constexpr size_t kValuesAt = 240;        // class metadata: 144 bytes
constexpr size_t kArraysAt = 276;        // 7 references of 5 bytes + resume
constexpr size_t kArrayBytes = 115;      // 1 + 4 + 4 + 1 + 105 flags
constexpr size_t kListAt = 966;          // 276 + 6 * 115
constexpr size_t kItemsAt = 1044;        // list record: 78 bytes
constexpr size_t kFreshSize = 1078;      // items: 9 + 4 * 6, MessageEnd: 1
constexpr size_t kCollectedSize = 1092;  // items: 9 + 6 * 6 + 2, MessageEnd: 1

// The library name this game writes (73 characters).
inline constexpr std::string_view kLibrary =
    "EscapeRoom.Scripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// Everything up to the member values of the root record. `library` must be
// shorter than 128 characters (one length byte).
inline void root_metadata(Bytes& b, std::string_view library = kLibrary) {
    // SerializationHeaderRecord: RootId 1, HeaderId -1, version 1.0
    b += {0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,
          0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    // BinaryLibrary: LibraryId 2, length-prefixed name
    b += {0x0C, 0x02, 0x00, 0x00, 0x00, static_cast<uint8_t>(library.size())};
    b += library;
    // ClassWithMembersAndTypes: ObjectId 1, class name, 8 members
    b += {0x05, 0x01, 0x00, 0x00, 0x00, 0x0F};
    b += "Global+SaveData";
    b += {0x08, 0x00, 0x00, 0x00};
    b += {0x07};
    b += "hit_arr";
    b += {0x0C};
    b += "obj_eff_arr1";
    b += {0x07};
    b += "obj_arr";
    b += {0x08};
    b += "seen_arr";
    b += {0x08};
    b += "code_arr";
    b += {0x08};
    b += "door_arr";
    b += {0x07};
    b += "inv_arr";
    b += {0x06};
    b += "resume";
    //   BinaryTypeEnums: six PrimitiveArray (7), SystemClass (3), Primitive (0)
    b += {0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x03, 0x00};
    //   AdditionalInfos: Boolean (1) for each array, the list's class name, Boolean
    b += {0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x1C};
    b += "System.Collections.ArrayList";
    b += {0x01};
    //   LibraryId 2
    b += {0x02, 0x00, 0x00, 0x00};
    //   member values: MemberReference (9) to ids 3..9
    b += {0x09, 0x03, 0x00, 0x00, 0x00, 0x09, 0x04, 0x00, 0x00, 0x00, 0x09, 0x05, 0x00, 0x00, 0x00};
    b += {0x09, 0x06, 0x00, 0x00, 0x00, 0x09, 0x07, 0x00, 0x00, 0x00, 0x09, 0x08, 0x00, 0x00, 0x00};
    b += {0x09, 0x09, 0x00, 0x00, 0x00};
}

// ArraySinglePrimitive header: ObjectId `id`, Length (105 unless told),
// PrimitiveType Boolean.
inline void flags_header(Bytes& b, uint8_t id, uint8_t length = 0x69) {
    b += {0x0F, id, 0x00, 0x00, 0x00, length, 0x00, 0x00, 0x00, 0x01};
}

// SystemClassWithMembersAndTypes: ObjectId 9, the list class, 3 members:
// _items (ObjectArray, 5), _size and _version (Primitive Int32), then
// _items -> id 10 and the two counters.
inline void list_record(Bytes& b, uint8_t size, uint8_t version) {
    b += {0x04, 0x09, 0x00, 0x00, 0x00, 0x1C};
    b += "System.Collections.ArrayList";
    b += {0x03, 0x00, 0x00, 0x00, 0x06};
    b += "_items";
    b += {0x05};
    b += "_size";
    b += {0x08};
    b += "_version";
    b += {0x05, 0x00, 0x00, 0x08, 0x08};
    b += {0x09, 0x0A, 0x00, 0x00, 0x00, size, 0x00, 0x00, 0x00, version, 0x00, 0x00, 0x00};
}

// A new game: six all-false 105-flag arrays, the list 0, 0, 0, 0 (capacity
// 4, no change counted), resume false.
inline std::vector<uint8_t> fresh_save() {
    Bytes b;
    root_metadata(b);
    b += {0x00};  // resume: false
    for (uint8_t id = 3; id <= 8; ++id) {
        flags_header(b, id);
        b.falses(105);
    }
    list_record(b, 4, 0);
    // ArraySingleObject: ObjectId 10, Length 4, four MemberPrimitiveTyped Int32 0
    b += {0x10, 0x0A, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00};
    b += {0x08, 0x08, 0x00, 0x00, 0x00, 0x00, 0x08, 0x08, 0x00, 0x00, 0x00, 0x00};
    b += {0x08, 0x08, 0x00, 0x00, 0x00, 0x00, 0x08, 0x08, 0x00, 0x00, 0x00, 0x00};
    b += {0x0B};  // MessageEnd
    return b.v;
}

inline SaveRecord fresh_record() {
    SaveRecord r;
    for (auto* f : {&r.hit_arr, &r.obj_eff_arr1, &r.obj_arr, &r.seen_arr, &r.code_arr, &r.door_arr})
        f->assign(105, false);
    r.inv_items = {0, 0, 0, 0};
    r.inv_capacity = 4;
    r.inv_version = 0;
    r.resume = false;
    return r;
}

// After collecting items 7 then 3: obj_arr[7] and obj_arr[3] set, the list
// 0, 0, 0, 0, 7, 3 grown to capacity 8 (two changes counted), resume true.
inline std::vector<uint8_t> collected_save() {
    Bytes b;
    root_metadata(b);
    b += {0x01};         // resume: true
    flags_header(b, 3);  // hit_arr
    b.falses(105);
    flags_header(b, 4);  // obj_eff_arr1
    b.falses(105);
    flags_header(b, 5);  // obj_arr: entries 3 and 7 true
    b.falses(3);
    b += {0x01};
    b.falses(3);
    b += {0x01};
    b.falses(97);
    for (uint8_t id = 6; id <= 8; ++id) {  // seen_arr, code_arr, door_arr
        flags_header(b, id);
        b.falses(105);
    }
    list_record(b, 6, 2);
    // ArraySingleObject: ObjectId 10, Length 8: Int32 0, 0, 0, 0, 7, 3, then
    // ObjectNullMultiple256 for the two empty slots
    b += {0x10, 0x0A, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00};
    b += {0x08, 0x08, 0x00, 0x00, 0x00, 0x00, 0x08, 0x08, 0x00, 0x00, 0x00, 0x00};
    b += {0x08, 0x08, 0x00, 0x00, 0x00, 0x00, 0x08, 0x08, 0x00, 0x00, 0x00, 0x00};
    b += {0x08, 0x08, 0x07, 0x00, 0x00, 0x00, 0x08, 0x08, 0x03, 0x00, 0x00, 0x00};
    b += {0x0D, 0x02};
    b += {0x0B};  // MessageEnd
    return b.v;
}

inline SaveRecord collected_record() {
    SaveRecord r = fresh_record();
    r.obj_arr[7] = true;
    r.obj_arr[3] = true;
    r.inv_items = {0, 0, 0, 0, 7, 3};
    r.inv_capacity = 8;
    r.inv_version = 2;
    r.resume = true;
    return r;
}

}  // namespace fixtures
