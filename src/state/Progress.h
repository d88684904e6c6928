// The player's progress as plain data: the six flag arrays and the inventory
// list, everything the save file holds.
//
// The fields are listed once, in for_each_flag_array and visit_progress; the
// save, the load, the reset and the automation driver's state read-out all go
// through them, so a new field is added in one place.
//
// This header depends on the standard library and the save-file format only.
#pragma once

#include <cstdint>
#include <vector>

#include "save_file.h"

using Flags = std::vector<bool>;
inline Flags fresh_flags() { return Flags(save::kFlagCount, false); }

// The inventory list: item numbers in bar order, oldest first. It remembers
// the capacity and change counter of the list type the save file stores
// (capacity starts at 4 and doubles as the list grows).
class InvList {
public:
    InvList() : items_(4, 0) {}
    explicit InvList(std::vector<int32_t> items, int capacity = 0, int version = 0);

    void push_back(int32_t v);
    bool remove_first(int32_t v);  // false when absent
    bool contains(int32_t v) const;
    int index_of(int32_t v) const;  // -1 when absent
    int size() const { return static_cast<int>(items_.size()); }
    int32_t operator[](int i) const { return items_[static_cast<size_t>(i)]; }
    int32_t back() const { return items_.back(); }
    const std::vector<int32_t>& items() const { return items_; }
    int capacity() const { return capacity_; }
    int version() const { return version_; }
    friend bool operator==(const InvList& a, const InvList& b) { return a.items_ == b.items_; }

private:
    std::vector<int32_t> items_;
    int capacity_ = 4;
    int version_ = 0;
    void bump_version();
};

struct Progress {
    Flags hit_arr = fresh_flags();       // item uses on their targets
    Flags obj_arr = fresh_flags();       // collected objects
    Flags obj_eff_arr1 = fresh_flags();  // appear effects already played
    Flags seen_arr = fresh_flags();      // clues seen
    Flags code_arr = fresh_flags();      // puzzles solved
    Flags door_arr = fresh_flags();      // doors opened
    InvList inv_arr;
    bool resume = false;  // a game is under way (the title offers "Resume")
};

// Calls f(name, a's array, b's array) for each of the six flag arrays, in the
// order the save file stores them. `a` and `b` are any records with these
// member names (Progress and the save file's record), so one list serves
// copying between them.
template <class A, class B, class F>
void for_each_flag_array(A& a, B& b, F&& f) {
    f("hit_arr", a.hit_arr, b.hit_arr);
    f("obj_eff_arr1", a.obj_eff_arr1, b.obj_eff_arr1);
    f("obj_arr", a.obj_arr, b.obj_arr);
    f("seen_arr", a.seen_arr, b.seen_arr);
    f("code_arr", a.code_arr, b.code_arr);
    f("door_arr", a.door_arr, b.door_arr);
}

template <class A, class F>
void for_each_flag_array(A& a, F&& f) {
    for_each_flag_array(a, a, [&f](const char* name, auto& x, auto&) { f(name, x); });
}

// Calls f(name, field) for every field of `p`: the flag arrays, then
// "inv_arr" and "resume".
template <class P, class F>
void visit_progress(P& p, F&& f) {
    for_each_flag_array(p, f);
    f("inv_arr", p.inv_arr);
    f("resume", p.resume);
}

// The save file's record of `p`, and the progress a loaded record holds.
save::SaveData to_save_data(const Progress& p);
Progress from_save_data(save::SaveData&& data);
