/*
 * Keeps the inventory list's capacity and change counter in step with its items, and carries
 * progress to and from the save record. The flag arrays pass through for_each_flag_array in both
 * directions, so the two conversions cover the same fields.
 */
#include "Progress.h"

#include <climits>
#include <utility>

namespace {

// Doubles from the given capacity, or from 4 when that is not positive, until the items fit: 9
// items with capacity 4 give 8, then 16. The INT_MAX / 2 limit stops the doubling before it can
// overflow.
int capacity_for(size_t count, int capacity) {
    int c = capacity > 0 ? capacity : 4;
    while (static_cast<size_t>(c) < count && c < INT_MAX / 2) c *= 2;
    return c;
}

}  // namespace

// items_ is declared before capacity_, so it is already filled when its size is read here.
InvList::InvList(std::vector<int32_t> items, int capacity, int version)
    : items_(std::move(items)), capacity_(capacity_for(items_.size(), capacity)), version_(version) {}

// The change counter is stored in the save file as a signed 32-bit value; a
// file may hold the largest one, so it wraps around instead of overflowing.
void InvList::bump_version() { version_ = static_cast<int>(static_cast<uint32_t>(version_) + 1u); }

void InvList::push_back(int32_t v) {
    if (static_cast<int>(items_.size()) >= capacity_)
        capacity_ = capacity_ <= 0 ? 4 : capacity_ > INT_MAX / 2 ? INT_MAX : capacity_ * 2;
    items_.push_back(v);
    bump_version();
}

// Removes one occurrence only. An absent value leaves the counter as it was, and the capacity does
// not shrink.
bool InvList::remove_first(int32_t v) {
    int i = index_of(v);
    if (i < 0) return false;
    items_.erase(items_.begin() + i);
    bump_version();
    return true;
}

bool InvList::contains(int32_t v) const { return index_of(v) >= 0; }

int InvList::index_of(int32_t v) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == v) return static_cast<int>(i);
    return -1;
}

save::SaveData to_save_data(const Progress& p) {
    save::SaveData data;
    for_each_flag_array(data, p, [](const char*, auto& to, auto& from) { to = from; });
    data.inv_items = p.inv_arr.items();
    data.inv_capacity = p.inv_arr.capacity();
    data.inv_version = p.inv_arr.version();
    data.resume = p.resume;
    return data;
}

Progress from_save_data(save::SaveData&& data) {
    Progress p;
    for_each_flag_array(p, data, [](const char*, auto& to, auto& from) { to = std::move(from); });
    p.inv_arr = InvList(std::move(data.inv_items), data.inv_capacity, data.inv_version);
    p.resume = data.resume;
    return p;
}
