// The save file: the game's progress as one stream in the published MS-NRBF
// binary serialisation format, and the rules for writing and reading it.
//
// The stream holds one object graph whose root is the class "Global+SaveData"
// of the script library kScriptLibraryName. encode_save writes that graph the
// way the format's reference writer lays it out:
//
//   SerializationHeaderRecord     root id 1, header id -1, version 1.0
//   BinaryLibrary                 id 2, kScriptLibraryDisplayName
//   ClassWithMembersAndTypes      id 1 "Global+SaveData", eight members:
//                                   hit_arr obj_eff_arr1 obj_arr seen_arr
//                                   code_arr door_arr (Boolean[]),
//                                   inv_arr (System.Collections.ArrayList),
//                                   resume (Boolean, inline)
//                                 values: references to ids 3..9, resume
//   ArraySinglePrimitive x6       ids 3..8, Boolean, one byte per flag
//   SystemClassWithMembersAndTypes id 9 "System.Collections.ArrayList":
//                                   _items (Object[]) -> id 10, _size, _version
//   ArraySingleObject             id 10, length = list capacity: the items as
//                                 typed Int32 values, then the unused slots as
//                                 nulls (one ObjectNull, or one
//                                 ObjectNullMultiple256 / ObjectNullMultiple
//                                 for a run)
//   MessageEnd
//
// decode_save reads any well-formed stream of that graph: objects in any
// order, inline or referenced, any library name, any of the three null forms,
// arrays of any length. Everything else is refused with a message that names
// the problem and its byte offset.
//
// The game calls the functions of namespace save at the end: write and load
// (which applies the recovery rules: a damaged file is moved aside, short flag
// arrays are extended). They reach the file through the platform's Storage
// interface (platform/storage.h, a header of plain declarations).
//
// This file depends on the standard library only, so the format can be
// tested and measured without the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/storage.h"

// The name of the library the save record's class belongs to. Readers accept
// any library name; this is the one we write.
inline constexpr char kScriptLibraryName[] = "EscapeRoom.Scripts";
inline constexpr char kScriptLibraryDisplayName[] =
    "EscapeRoom.Scripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
inline constexpr char kSaveClassName[] = "Global+SaveData";
inline constexpr char kListClassName[] = "System.Collections.ArrayList";

// The contents of one save file. The flag arrays keep whatever length they
// have (the game writes 105; shorter arrays read from a file are extended by
// the caller). The inventory list stores its capacity and change counter the
// way the list type does: capacity starts at 4 and doubles as the list grows.
struct SaveRecord {
    std::vector<bool> hit_arr, obj_eff_arr1, obj_arr, seen_arr, code_arr, door_arr;
    std::vector<int32_t> inv_items;
    int32_t inv_capacity = 4;
    int32_t inv_version = 0;
    bool resume = false;
};

// The list capacity that encode_save writes: inv_capacity when it holds all
// items, else the next doubling of it (starting from 4) that does.
int32_t save_list_capacity(size_t item_count, int32_t capacity);

std::vector<uint8_t> encode_save(const SaveRecord& record);

// Parses a save stream into `out`. On failure returns false, leaves `out`
// unspecified and sets `error` to "byte N: what is wrong".
bool decode_save(const uint8_t* data, size_t size, SaveRecord& out, std::string& error);

// What the game calls: whole save files, with the recovery rules applied.
namespace save {

// The save record as the game sees it.
using SaveData = SaveRecord;

// Every progress array is indexed up to kFlagCount - 1.
inline constexpr size_t kFlagCount = 105;

// The suffix a damaged save file is moved aside with.
inline constexpr char kDamagedSuffix[] = ".damaged";

// Encodes `data` and replaces the file at `path` with it (Storage::write).
// False with "cannot save <path>: <step>: <reason>" in `error`; the next call
// simply tries again.
bool write(eng::Storage& storage, const std::string& path, const SaveData& data, std::string& error);

enum class LoadResult {
    Loaded,   // `data` holds the file's values
    Missing,  // there is no save file; `data` is untouched
    Damaged,  // the file was unreadable or not a save stream; `data` is untouched
};

// Reads the save file at `path` into `data`.
// Loaded: flag arrays shorter than kFlagCount are extended with false (longer
//   ones are kept), and the inventory list keeps its empty slots and each
//   possible item once (keep_possible_items); `message` is empty, or names
//   the arrays that were short and the items that were dropped.
// Missing: `message` is empty.
// Damaged: the file has been moved aside to `path` + kDamagedSuffix (+ ".N"
//   when that name is taken; through a symbolic link, the linked file is
//   moved and the link stays), so the next save does not overwrite it, and
//   `message` names the file, what is wrong with it and where it went (or why
//   it could not be moved).
// What saves that were cut off left behind is removed first.
LoadResult load(eng::Storage& storage, const std::string& path, SaveData& data, std::string& message);

// The empty slots (item 0) a new game's inventory list starts with; no list
// the game makes holds more.
inline constexpr size_t kEmptySlots = 4;

// Keeps of the inventory list its first kEmptySlots empty slots and each item
// from 1 to kFlagCount - 1 once, in order: a list of thousands of slots would
// stall the start building the bar. Returns what was dropped ("3 repeated and
// 2 impossible (999, -1)"), or "" when nothing was.
std::string keep_possible_items(SaveData& data);

// Extends every flag array of `data` shorter than kFlagCount with false.
// Returns the names of the arrays that were extended, comma-separated.
std::string extend_short_flags(SaveData& data);

}  // namespace save
