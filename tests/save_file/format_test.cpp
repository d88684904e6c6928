// The save stream: the encoder against the hand-assembled fixtures, the
// decoder's acceptance of every valid layout of our graph and its refusal of
// damaged ones.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "save_file/save_fixtures.h"
#include "state/save_file.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The first offset where two streams differ, for readable failures.
std::string first_difference(const Bytes& got, const Bytes& want) {
    size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    // Both streams must have ended to count as identical. If one is a prefix of the other, the
    // loop stops at the shorter size and the missing side is printed as "end".
    if (i == got.size() && i == want.size()) return "identical";
    const auto at = [](const Bytes& b, size_t k) {
        return k < b.size() ? std::to_string(b[k]) : std::string("end");
    };
    return "first difference at byte " + std::to_string(i) + ": got " + at(got, i) + ", want " + at(want, i) +
           " (sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size()) + ")";
}

bool same_record(const SaveRecord& a, const SaveRecord& b) {
    // The capacity and version of the list are compared as well as its items, since they are part
    // of the stream. A field added to SaveRecord has to be added here too, or the tests built on
    // this helper will not notice its loss.
    return a.hit_arr == b.hit_arr && a.obj_eff_arr1 == b.obj_eff_arr1 && a.obj_arr == b.obj_arr &&
           a.seen_arr == b.seen_arr && a.code_arr == b.code_arr && a.door_arr == b.door_arr &&
           a.inv_items == b.inv_items && a.inv_capacity == b.inv_capacity && a.inv_version == b.inv_version &&
           a.resume == b.resume;
}

// ---- the fixtures themselves -----------------------------------------------------------

TEST(SaveFixtures, AgreeWithTheHandCountedOffsets) {
    const Bytes fresh = fixtures::fresh_save();
    const Bytes collected = fixtures::collected_save();
    // The sizes are asserted before anything else because the indexing below is unchecked and
    // would run past a shorter stream.
    ASSERT_EQ(fresh.size(), fixtures::kFreshSize);
    ASSERT_EQ(collected.size(), fixtures::kCollectedSize);
    for (const Bytes* b : {&fresh, &collected}) {
        EXPECT_EQ((*b)[fixtures::kLibraryAt], 0x0C);  // BinaryLibrary
        EXPECT_EQ((*b)[fixtures::kClassAt], 0x05);    // ClassWithMembersAndTypes
        EXPECT_EQ((*b)[fixtures::kValuesAt], 0x09);   // MemberReference
        // The six flag arrays lie back to back at a fixed stride: a 10-byte header (type 1, id 4,
        // length 4, element type 1) plus 105 flags makes 115 bytes, so they start at 276, 391 and
        // so on, and the list record follows at 966.
        for (size_t i = 0; i < 6; ++i) EXPECT_EQ((*b)[fixtures::kArraysAt + i * fixtures::kArrayBytes], 0x0F);
        EXPECT_EQ((*b)[fixtures::kListAt], 0x04);   // SystemClassWithMembersAndTypes
        EXPECT_EQ((*b)[fixtures::kItemsAt], 0x10);  // ArraySingleObject
        EXPECT_EQ(b->back(), 0x0B);                 // MessageEnd
    }
}

// ---- writing -------------------------------------------------------------------------------

TEST(SaveEncode, NewGameIsTheReferenceLayout) {
    const Bytes got = encode_save(fixtures::fresh_record());
    EXPECT_EQ(got, fixtures::fresh_save()) << first_difference(got, fixtures::fresh_save());
}

TEST(SaveEncode, ItemsSevenThenThreeGrowTheListToEightSlots) {
    const Bytes want = fixtures::collected_save();
    SaveRecord r = fixtures::collected_record();
    // Four zeros, then 7 and 3, make six items. The list outgrows its four slots, doubles to
    // eight, and the two unused slots are written as one null run.
    Bytes got = encode_save(r);
    EXPECT_EQ(got, want) << first_difference(got, want);

    // The game may hand over the capacity it started with: the writer grows
    // it the way the list does (4 -> 8), not to the exact size.
    r.inv_capacity = 4;
    got = encode_save(r);
    EXPECT_EQ(got, want) << first_difference(got, want);
}

// Capacity doubles until the items fit: 9 items from 4 go 4, 8, 16, and 40 items from 16 go 16,
// 32, 64. An empty list of capacity 0 stays at 0, but its first item raises it to 4, so 5 items
// from 0 end at 8.
TEST(SaveEncode, ListCapacityStartsAtFourAndDoubles) {
    struct Case {
        size_t items;
        int32_t capacity, want;
    } cases[] = {
        {0, 4, 4}, {4, 4, 4}, {5, 4, 8}, {9, 4, 16},  {17, 4, 32},  {6, 8, 8},
        {3, 0, 4}, {0, 0, 0}, {5, 0, 8}, {2, 16, 16}, {40, 16, 64},  // capacity never shrinks
    };
    for (const Case& c : cases)
        EXPECT_EQ(save_list_capacity(c.items, c.capacity), c.want)
            << c.items << " items, capacity " << c.capacity;
}

// Hand-written tail of a stream: the list record and its slots, then MessageEnd.
Bytes with_list_tail(uint8_t size, uint8_t version, std::initializer_list<uint8_t> slots_array) {
    // The order is fixed by the ids: the root's metadata and references, its resume byte, flag
    // arrays 3 to 8, the list as object 9, and then the caller's slot array, which has to carry
    // its own header with id 10. All flags and resume are false, so expected streams must be
    // compared with a record based on fresh_record().
    fixtures::Bytes b;
    fixtures::root_metadata(b);
    b += {0x00};
    for (uint8_t id = 3; id <= 8; ++id) {
        fixtures::flags_header(b, id);
        b.falses(105);
    }
    fixtures::list_record(b, size, version);
    b += slots_array;
    b += {0x0B};
    return b.v;
}

// A run of 294 does not fit the one-byte count of ObjectNullMultiple256 (0x0D), so the writer has
// to use 0x0E with a four-byte little-endian count, 26 01 00 00.
TEST(SaveEncode, LongRunsOfEmptySlotsUseObjectNullMultiple) {
    // Capacity 300 holding 0, 0, 0, 0, 7, 3: 294 = 0x126 empty slots.
    const Bytes want = with_list_tail(
        6, 2, {0x10, 0x0A, 0x00, 0x00, 0x00, 0x2C, 0x01, 0x00, 0x00,  // length 300
               0x08, 0x08, 0x00, 0x00, 0x00, 0x00, 0x08, 0x08, 0x00, 0x00, 0x00, 0x00, 0x08, 0x08,
               0x00, 0x00, 0x00, 0x00, 0x08, 0x08, 0x00, 0x00, 0x00, 0x00, 0x08, 0x08, 0x07, 0x00,
               0x00, 0x00, 0x08, 0x08, 0x03, 0x00, 0x00, 0x00, 0x0E, 0x26, 0x01, 0x00, 0x00});
    // Starting from the fresh record gives the all-false flags and resume that with_list_tail()
    // writes, so any difference can only come from the list.
    SaveRecord r = fixtures::fresh_record();
    r.inv_items = {0, 0, 0, 0, 7, 3};
    r.inv_capacity = 300;
    r.inv_version = 2;
    const Bytes got = encode_save(r);
    EXPECT_EQ(got, want) << first_difference(got, want);

    // One empty slot is a single ObjectNull.
    const Bytes one = with_list_tail(
        3, 9, {0x10, 0x0A, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x08, 0x08, 0x01, 0x00, 0x00,
               0x00, 0x08, 0x08, 0x02, 0x00, 0x00, 0x00, 0x08, 0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0x0A});
    // Three items in four slots leave one empty slot, written as 0x0A without a count. The item -1
    // checks that negative values are stored as FF FF FF FF.
    r.inv_items = {1, 2, -1};
    r.inv_capacity = 4;
    r.inv_version = 9;
    EXPECT_EQ(encode_save(r), one) << first_difference(encode_save(r), one);
}

// ---- reading -------------------------------------------------------------------------------

TEST(SaveDecode, ReadsBothFixtures) {
    for (const auto& [bytes, want] : {std::pair{fixtures::fresh_save(), fixtures::fresh_record()},
                                      std::pair{fixtures::collected_save(), fixtures::collected_record()}}) {
        SaveRecord got;
        std::string error;
        ASSERT_TRUE(decode_save(bytes.data(), bytes.size(), got, error)) << error;
        EXPECT_TRUE(same_record(got, want));
    }
    SaveRecord got;
    std::string error;
    // The values are checked against literals as well, so a mistake shared by the fixture bytes
    // and the fixture record would still show for the items.
    const Bytes collected = fixtures::collected_save();
    ASSERT_TRUE(decode_save(collected.data(), collected.size(), got, error));
    EXPECT_EQ(got.inv_items, (std::vector<int32_t>{0, 0, 0, 0, 7, 3}));
    EXPECT_TRUE(got.obj_arr[7] && got.obj_arr[3]);
    EXPECT_EQ(got.inv_capacity, 8);
}

TEST(SaveDecode, AcceptsAnyLibraryName) {
    for (std::string_view library :
         {std::string_view("Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null"),
          std::string_view("x"), std::string_view("")}) {
        fixtures::Bytes b;
        fixtures::root_metadata(b, library);
        Bytes stream = b.v;
        const Bytes fresh = fixtures::fresh_save();
        // The tail is taken from the resume byte, one before the first array, because
        // root_metadata() ends just ahead of it. A different name length shifts everything after
        // it, so the decoder must read in sequence and not rely on fixed offsets.
        stream.insert(stream.end(), fresh.begin() + fixtures::kArraysAt - 1, fresh.end());  // resume onward
        SaveRecord got;
        std::string error;
        ASSERT_TRUE(decode_save(stream.data(), stream.size(), got, error)) << library << ": " << error;
        EXPECT_TRUE(same_record(got, fixtures::fresh_record()));
    }
}

// Every valid way of writing the collected game's two empty slots, and the
// 298 empty slots of a 300-slot list holding two items.
TEST(SaveDecode, AcceptsEveryEncodingOfTrailingNulls) {
    const Bytes base = fixtures::collected_save();
    const size_t nulls_at = base.size() - 3;  // the 0D 02 before MessageEnd
    // Each form adds up to two nulls: 0A is one, 0D has a one-byte count and 0E a four-byte count.
    // The mixed forms show that a run may be split over several records and that 0E may carry a
    // small count.
    const std::vector<Bytes> two = {
        {0x0A, 0x0A},
        {0x0D, 0x02},
        {0x0E, 0x02, 0x00, 0x00, 0x00},
        {0x0D, 0x01, 0x0A},
        {0x0E, 0x01, 0x00, 0x00, 0x00, 0x0D, 0x01},
    };
    for (const Bytes& form : two) {
        // The last three bytes, 0D 02 0B, are cut off, so MessageEnd has to be appended again
        // after the form under test.
        Bytes stream(base.begin(), base.begin() + long(nulls_at));
        stream.insert(stream.end(), form.begin(), form.end());
        stream.push_back(0x0B);
        SaveRecord got;
        std::string error;
        ASSERT_TRUE(decode_save(stream.data(), stream.size(), got, error)) << error;
        EXPECT_TRUE(same_record(got, fixtures::collected_record()));
    }

    // This is the slot array's header, id 10 and length 2C 01 = 300, followed by the Int32 items 7
    // and 3. The null forms below must fill exactly the other 298 slots.
    const Bytes head = {0x10, 0x0A, 0x00, 0x00, 0x00, 0x2C, 0x01, 0x00, 0x00, 0x08, 0x08,
                        0x07, 0x00, 0x00, 0x00, 0x08, 0x08, 0x03, 0x00, 0x00, 0x00};
    // 298 = 0x12A empty slots after the items 7 and 3.
    std::vector<Bytes> many = {{0x0E, 0x2A, 0x01, 0x00, 0x00}, {0x0D, 0xFF, 0x0D, 0x2B}, Bytes(298, 0x0A)};
    many.push_back({0x0D, 0x2B});  // 43 nulls, then 255 as ObjectNullMultiple
    many.back().insert(many.back().end(), {0x0E, 0xFF, 0x00, 0x00, 0x00});
    for (const Bytes& form : many) {
        fixtures::Bytes b;
        fixtures::root_metadata(b);
        b += {0x00};
        for (uint8_t id = 3; id <= 8; ++id) {
            fixtures::flags_header(b, id);
            b.falses(105);
        }
        fixtures::list_record(b, 2, 2);
        b.v.insert(b.v.end(), head.begin(), head.end());
        b.v.insert(b.v.end(), form.begin(), form.end());
        b += {0x0B};
        SaveRecord got;
        std::string error;
        ASSERT_TRUE(decode_save(b.v.data(), b.v.size(), got, error)) << error;
        EXPECT_EQ(got.inv_items, (std::vector<int32_t>{7, 3}));
        // The list record holds a size of 2 and no capacity, so 300 can only come from the length
        // of the slot array.
        EXPECT_EQ(got.inv_capacity, 300);
    }
}

TEST(SaveDecode, ArraysKeepTheirStoredLength) {
    // hit_arr 3 flags (true, false, true), obj_eff_arr1 empty, the rest 105,
    // except door_arr with 200 flags and the last one set.
    fixtures::Bytes b;
    fixtures::root_metadata(b);
    b += {0x01};
    // The third argument is the stored length, and as many flag bytes must follow the header.
    // Array 4, with length 0, is therefore followed directly by the header of array 5.
    fixtures::flags_header(b, 3, 3);
    b += {0x01, 0x00, 0x01};
    fixtures::flags_header(b, 4, 0);
    for (uint8_t id = 5; id <= 7; ++id) {
        fixtures::flags_header(b, id);
        b.falses(105);
    }
    fixtures::flags_header(b, 8, 200);
    b.falses(199);
    b += {0x01};
    fixtures::list_record(b, 4, 0);
    b += {0x10, 0x0A, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00};
    b += {0x08, 0x08, 0x00, 0x00, 0x00, 0x00, 0x08, 0x08, 0x00, 0x00, 0x00, 0x00};
    b += {0x08, 0x08, 0x00, 0x00, 0x00, 0x00, 0x08, 0x08, 0x00, 0x00, 0x00, 0x00};
    b += {0x0B};
    SaveRecord got;
    std::string error;
    ASSERT_TRUE(decode_save(b.v.data(), b.v.size(), got, error)) << error;
    EXPECT_EQ(got.hit_arr, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(got.obj_eff_arr1.empty());
    ASSERT_EQ(got.door_arr.size(), 200u);
    EXPECT_TRUE(got.door_arr[199]);
    EXPECT_TRUE(got.resume);

    // The game's extension: short arrays grow to 105 with false, long ones stay.
    const std::string extended = save::extend_short_flags(got);
    // The returned text names only the arrays that were too short, each with its old length, so
    // the 200-flag door_arr is not listed. Once they are extended nothing is short, and the second
    // call below returns an empty string.
    EXPECT_EQ(extended, "hit_arr (3), obj_eff_arr1 (0)");
    EXPECT_EQ(got.hit_arr.size(), 105u);
    EXPECT_TRUE(got.hit_arr[0] && !got.hit_arr[1] && got.hit_arr[2] && !got.hit_arr[104]);
    EXPECT_EQ(got.obj_eff_arr1, std::vector<bool>(105, false));
    EXPECT_EQ(got.door_arr.size(), 200u);
    EXPECT_EQ(save::extend_short_flags(got), "");
}

TEST(SaveDecode, AcceptsObjectsInlineAndInAnyOrder) {
    // The reference writer's layout moved around: the list record written
    // inline as the value of inv_arr (its slots following inline too), and the
    // flag arrays after it in reverse order.
    const Bytes ref = fixtures::collected_save();
    fixtures::Bytes b;
    // The six references of five bytes each are kept. The seventh, to the list, is left out and
    // the list record itself takes its place.
    b.v.assign(ref.begin(), ref.begin() + long(fixtures::kValuesAt + 30));  // header .. six references
    // The first 65 bytes of the list record end just before its reference to _items. Bytes 65 to
    // 69 are that reference, which the slot array replaces, and _size and _version follow from
    // byte 70.
    b.v.insert(b.v.end(), ref.begin() + long(fixtures::kListAt), ref.begin() + long(fixtures::kListAt + 65));
    // The end is one short of the stream so that MessageEnd is not copied into the middle. It is
    // added once, after the arrays.
    b.v.insert(b.v.end(), ref.begin() + long(fixtures::kItemsAt), ref.end() - 1);  // _items inline
    b.v.insert(b.v.end(), ref.begin() + long(fixtures::kListAt + 70), ref.begin() + long(fixtures::kItemsAt));
    b += {0x01};  // resume
    // Arrays 8 down to 3 follow the references that name them, so the decoder has to match them by
    // object id and not by position.
    for (int i = 5; i >= 0; --i) {
        const auto at = long(fixtures::kArraysAt + size_t(i) * fixtures::kArrayBytes);
        b.v.insert(b.v.end(), ref.begin() + at, ref.begin() + at + long(fixtures::kArrayBytes));
    }
    b += {0x0B};
    SaveRecord got;
    std::string error;
    ASSERT_TRUE(decode_save(b.v.data(), b.v.size(), got, error)) << error;
    EXPECT_TRUE(same_record(got, fixtures::collected_record()));
}

TEST(SaveDecode, RoundTripsAnyRecord) {
    // The fixed seed and plain remainders of the generator's output give the same 200 records on
    // each run, so the record number in a failure message is enough to reproduce it.
    std::mt19937 rng(20261222);
    for (int n = 0; n < 200; ++n) {
        SaveRecord r;
        for (auto* f : {&r.hit_arr, &r.obj_eff_arr1, &r.obj_arr, &r.seen_arr, &r.code_arr, &r.door_arr}) {
            // About one array in four gets a length from 0 to 299 instead of 105, which covers
            // empty, short and overlong arrays.
            f->resize(rng() % 4 == 0 ? rng() % 300 : 105);
            for (size_t i = 0; i < f->size(); ++i) (*f)[i] = rng() % 5 == 0;
        }
        r.inv_items.resize(rng() % 70);
        // Most items are in the range 0 to 104, and about one in eight is an arbitrary 32-bit
        // value, negative ones included.
        for (int32_t& v : r.inv_items) v = rng() % 8 == 0 ? int32_t(rng()) : int32_t(rng() % 105);
        // The capacity must already be one the writer would keep. Five items with capacity 4 would
        // be written as 8, and the decoded record would then differ from the original.
        r.inv_capacity = save_list_capacity(r.inv_items.size(), int32_t(rng() % 3 == 0 ? rng() % 600 : 4));
        r.inv_version = int32_t(rng() % 1000);
        r.resume = rng() % 2 == 0;
        const Bytes bytes = encode_save(r);
        SaveRecord got;
        std::string error;
        ASSERT_TRUE(decode_save(bytes.data(), bytes.size(), got, error)) << "record " << n << ": " << error;
        ASSERT_TRUE(same_record(got, r)) << "record " << n;
        // Encoding the decoded record again must give the same bytes, so loading and saving
        // without changes leaves a written file as it was.
        EXPECT_EQ(encode_save(got), bytes) << "record " << n;
    }
}

// ---- damaged streams ----------------------------------------------------------------------

TEST(SaveDecode, RejectsEveryTruncation) {
    for (const Bytes& full : {fixtures::fresh_save(), fixtures::collected_save()}) {
        // The prefixes run from no bytes at all to a stream that lacks only its MessageEnd. The
        // complete stream is left out because it is valid.
        for (size_t n = 0; n < full.size(); ++n) {
            SaveRecord got;
            std::string error;
            ASSERT_FALSE(decode_save(full.data(), n, got, error)) << "prefix of " << n << " bytes accepted";
            ASSERT_NE(error.find("byte "), std::string::npos) << error;
        }
    }
}

struct Damage {
    const char* what;
    // A plain function pointer takes only lambdas without captures. The bytes are built when the
    // test calls it, not when the table is initialised.
    Bytes (*make)();
    const char* error;  // the expected message, from its start
};

// The bytes are taken by value, so the caller's stream is untouched. The length never changes and
// the range is not checked: `at` plus the number of new bytes must stay within the stream. Cases
// that insert or remove bytes build their stream themselves.
Bytes patched(Bytes b, size_t at, std::initializer_list<uint8_t> with) {
    std::copy(with.begin(), with.end(), b.begin() + long(at));
    return b;
}

// At byte 1036 in both fixtures. The value takes four bytes and the list's _version follows
// directly.
constexpr size_t kSizeAt = fixtures::kListAt + 70;   // the list's _size value
// Nine bytes of header come first: type 1, id 4 and length 4. Each stored Int32 slot then takes
// six bytes, two type bytes and a four-byte value.
constexpr size_t kSlotsAt = fixtures::kItemsAt + 9;  // the first list slot

// A message gives the start of the field or record at fault, which need not be the patched byte:
// the class name is changed at byte 102 but reported at 101, where its length prefix stands. If
// the fixture layout moves, these numbers move with it.
const Damage kDamaged[] = {
    {"empty", [] { return Bytes{}; }, "byte 0: the data is empty"},
    {"text",
     [] {
         return Bytes{'h', 'i', '\n'};
     },
     "byte 0: not a save stream: first record is unknown record type (104)"},
    {"JSON", [] { return Bytes{'{', '"', 'a', '"', ':', '1', '}'}; }, "byte 0: not a save stream"},
    {"zip", [] { return Bytes{'P', 'K', 3, 4, 20, 0, 0, 0}; }, "byte 0: not a save stream"},
    {"all zero", [] { return Bytes(fixtures::kFreshSize, 0); }, "byte 9: unsupported format version 0.0"},
    {"version 2.0", [] { return patched(fixtures::fresh_save(), 9, {2}); },
     "byte 9: unsupported format version 2.0"},
    {"root id 0", [] { return patched(fixtures::fresh_save(), 1, {0}); },
     "byte 1: RootId 0 is not a positive"},
    {"root id 3", [] { return patched(fixtures::fresh_save(), 1, {3}); },
     "byte 276: the root object is a Boolean array, expected a Global+SaveData object"},
    {"class name", [] { return patched(fixtures::fresh_save(), fixtures::kClassAt + 6, {'g'}); },
     "byte 101: ClassWithMembersAndTypes (5) names class \"global+SaveData\""},
    {"member count", [] { return patched(fixtures::fresh_save(), fixtures::kClassAt + 21, {7}); },
     "byte 117: Global+SaveData has 7 members, expected 8"},
    {"member name", [] { return patched(fixtures::fresh_save(), fixtures::kClassAt + 27, {'X'}); },
     "byte 121: Global+SaveData has an unknown member \"hXt_arr\""},
    {"member type", [] { return patched(fixtures::fresh_save(), fixtures::kClassAt + 96, {0x00}); },
     "byte 192: member hit_arr has type Primitive (0), expected PrimitiveArray (7)"},
    {"array of Int32", [] { return patched(fixtures::fresh_save(), fixtures::kClassAt + 104, {0x08}); },
     "byte 200: member hit_arr has primitive type Int32 (8), expected Boolean (1)"},
    {"list class", [] { return patched(fixtures::fresh_save(), fixtures::kClassAt + 118, {'c'}); },
     "byte 206: member inv_arr has class \"System.collections.ArrayList\""},
    {"library id", [] { return patched(fixtures::fresh_save(), fixtures::kClassAt + 140, {3}); },
     "byte 236: Global+SaveData LibraryId 3 does not name an earlier BinaryLibrary"},
    {"dangling reference", [] { return patched(fixtures::fresh_save(), fixtures::kValuesAt + 1, {42}); },
     "byte 240: member hit_arr refers to object 42, which is not in the stream"},
    {"reference to the list", [] { return patched(fixtures::fresh_save(), fixtures::kValuesAt + 1, {9}); },
     "byte 240: member hit_arr refers to object 9 (byte 966), an ArrayList, expected a Boolean array"},
    {"null flag array",
     [] {
         Bytes b = fixtures::fresh_save();  // code_arr's reference replaced by ObjectNull
         // code_arr is the fifth member, so its reference covers bytes 20 to 24 of the values. One
         // byte replaces five and shifts the rest by four, but the decoder stops at byte 260,
         // before the shift matters.
         b.erase(b.begin() + long(fixtures::kValuesAt + 20), b.begin() + long(fixtures::kValuesAt + 25));
         b.insert(b.begin() + long(fixtures::kValuesAt + 20), 0x0A);
         return b;
     },
     "byte 260: member code_arr is null"},
    {"resume 2", [] { return patched(fixtures::fresh_save(), fixtures::kValuesAt + 35, {2}); },
     "byte 275: value of resume is 2, not a Boolean"},
    {"flag array of Int32", [] { return patched(fixtures::fresh_save(), fixtures::kArraysAt + 9, {0x08}); },
     "byte 285: array 3 holds Int32 (8), expected Boolean (1)"},
    {"flag 2", [] { return patched(fixtures::fresh_save(), fixtures::kArraysAt + 10 + 50, {2}); },
     "byte 336: element 50 of Boolean array 3 is 2, not 0 or 1"},
    {"duplicate id",
     [] { return patched(fixtures::fresh_save(), fixtures::kArraysAt + fixtures::kArrayBytes + 1, {3}); },
     "byte 391: object id 3 is already used by the record at byte 276"},
    {"array length past the end",
     [] {
         // Only the two low bytes of the length are replaced; the upper two are already zero. 00
         // 10 00 00 is 4096, more than the stream has left after the header ending at byte 286.
         return patched(fixtures::fresh_save(), fixtures::kArraysAt + 5, {0x00, 0x10});
     },
     "byte 286: truncated: Boolean array 3 needs 4096 bytes"},
    {"negative array length",
     [] {
         return patched(fixtures::fresh_save(), fixtures::kArraysAt + 5, {0xFF, 0xFF, 0xFF, 0xFF});
     },
     "byte 281: ArraySinglePrimitive (15) Length -1 is negative"},
    {"size past capacity", [] { return patched(fixtures::fresh_save(), kSizeAt, {5}); },
     "byte 1036: ArrayList _size 5 exceeds its capacity 4"},
    {"negative size",
     [] {
         return patched(fixtures::fresh_save(), kSizeAt, {0xFF, 0xFF, 0xFF, 0xFF});
     },
     "byte 1036: ArrayList _size -1 is negative"},
    {"item past size", [] { return patched(fixtures::fresh_save(), kSizeAt, {3}); },
     "byte 1071: slot 3 of the list holds a value past _size 3"},
    {"null item within size", [] { return patched(fixtures::collected_save(), kSizeAt, {8}); },
     "byte 1044: item 6 of the list is null"},
    {"Int64 item", [] { return patched(fixtures::fresh_save(), kSlotsAt + 1, {0x09}); },
     "byte 1054: slot 0 of object array 10 holds Int64 (9), expected Int32 (8)"},
    {"string item", [] { return patched(fixtures::fresh_save(), kSlotsAt, {0x06}); },
     "byte 1053: slot 0 of object array 10 is a BinaryObjectString (6), expected an Int32 or a null"},
    {"slot count past the items", [] { return patched(fixtures::fresh_save(), fixtures::kItemsAt + 5, {5}); },
     "byte 1077: slot 4 of object array 10 is a MessageEnd (11), expected an Int32 or a null"},
    {"null run past the length",
     [] { return patched(fixtures::collected_save(), fixtures::kCollectedSize - 2, {3}); },
     "byte 1089: a run of 3 nulls at slot 6 of object array 10 overruns its length 8"},
    {"empty null run", [] { return patched(fixtures::collected_save(), fixtures::kCollectedSize - 2, {0}); },
     "byte 1089: ObjectNullMultiple256 NullCount is 0"},
    {"negative null run",
     [] {
         Bytes b = fixtures::collected_save();
         // The new record goes in front of the old 0D 02, and the erase below then removes those
         // two bytes while keeping MessageEnd. The count FE FF FF FF is -2, which must be read as
         // signed and not as a huge run.
         b.insert(b.end() - 3, {0x0E, 0xFE, 0xFF, 0xFF, 0xFF});
         b.erase(b.end() - 3, b.end() - 1);
         return b;
     },
     "byte 1089: ObjectNullMultiple NullCount -2 is not positive"},
    {"no MessageEnd",
     [] {
         Bytes b = fixtures::fresh_save();
         // The last object is complete and only the end marker is gone, so this is reported
         // differently from a record that is cut in its middle.
         b.pop_back();
         return b;
     },
     "byte 1077: truncated: the data ends before MessageEnd"},
    {"bytes after MessageEnd",
     [] {
         Bytes b = fixtures::fresh_save();
         b.push_back(0);
         return b;
     },
     "byte 1078: 1 unexpected byte after MessageEnd"},
    {"stray object",
     [] {
         Bytes b = fixtures::fresh_save();
         // A well-formed Boolean array with id 11, length 1 and one false flag, placed before
         // MessageEnd. It is refused only because no member refers to it.
         b.insert(b.end() - 1, {0x0F, 0x0B, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00});
         return b;
     },
     "byte 1077: object 11 is not part of the save record"},
    {"method call", [] { return patched(fixtures::fresh_save(), fixtures::kListAt, {0x15}); },
     "byte 966: unexpected BinaryMethodCall (21) in the stream"},
    {"library twice",
     [] {
         Bytes b = fixtures::fresh_save();
         // The whole library record is copied and inserted right behind itself, so the duplicate
         // starts at byte 96, where the class record used to be.
         const Bytes lib(b.begin() + long(fixtures::kLibraryAt), b.begin() + long(fixtures::kClassAt));
         b.insert(b.begin() + long(fixtures::kClassAt), lib.begin(), lib.end());
         return b;
     },
     "byte 96: LibraryId 2 is defined twice"},
};

TEST(SaveDecode, RejectsDamagedForms) {
    for (const Damage& d : kDamaged) {
        const Bytes bytes = d.make();
        SaveRecord got;
        std::string error;
        EXPECT_FALSE(decode_save(bytes.data(), bytes.size(), got, error)) << d.what << " accepted";
        // rfind with start position 0 can match only at the beginning, so this is a prefix test:
        // the table may leave out the end of a message but not its byte position.
        EXPECT_EQ(error.rfind(d.error, 0), 0u) << d.what << ":\n  got  " << error << "\n  want " << d.error;
    }
}

// Single-byte changes anywhere in the structure (not in flag values, counters
// or the free-text library name) must never be taken silently as a save.
TEST(SaveDecode, BitFlipsInTheStructureAreRejected) {
    const Bytes base = fixtures::collected_save();
    // The exempt bytes are those where a flip can give another valid save. The structure around
    // them, such as type bytes, ids, lengths and _size, stays under test.
    const auto is_data = [](size_t i) {
        // Six bytes are skipped: the record type, the four-byte id and the name's length prefix.
        // The prefix is still tested, because changing it misaligns what follows.
        if (i >= fixtures::kLibraryAt + 6 && i < fixtures::kClassAt) return true;  // library name
        if (i == fixtures::kArraysAt - 1) return true;                             // resume
        for (size_t a = 0; a < 6; ++a) {
            // The 10 skips the array's header, which stays under test, so only the 105 flag bytes
            // are exempt.
            const size_t flags = fixtures::kArraysAt + a * fixtures::kArrayBytes + 10;
            if (i >= flags && i < flags + 105) return true;
        }
        // The _size value just before it is not exempt. Flipping its lowest bit turns 6 into 7,
        // which makes the null in slot 6 an item, and flipping the next one gives 4, which leaves
        // values past the size.
        if (i >= kSizeAt + 4 && i < kSizeAt + 8) return true;  // _version
        // Only the six stored items have value bytes. The last two slots are a null run whose
        // count is tested: 2 can become 3, which overruns the length 8, or 0, which is refused as
        // empty.
        for (size_t s = 0; s < 6; ++s)                         // item values
            if (i >= kSlotsAt + s * 6 + 2 && i < kSlotsAt + s * 6 + 6) return true;
        return false;
    };
    for (size_t i = 0; i < base.size(); ++i) {
        if (is_data(i)) continue;
        for (uint8_t bit = 0; bit < 8; ++bit) {
            // Each flip starts from a new copy of the base, so exactly one bit differs from the
            // valid stream.
            Bytes b = base;
            b[i] ^= uint8_t(1u << bit);
            SaveRecord got;
            std::string error;
            if (decode_save(b.data(), b.size(), got, error)) {
                // A flip may still spell a valid stream (a member reference to
                // the same object under another encoding is not possible here,
                // so only identical content would be acceptable).
                EXPECT_TRUE(same_record(got, fixtures::collected_record()))
                    << "flip of bit " << int(bit) << " at byte " << i << " gave a different save";
            }
        }
    }
}

}  // namespace
