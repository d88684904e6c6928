// The save-file reader on any bytes: it refuses or reads, never crashes,
// and what it reads writes back to a stream that reads as the same values.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "state/save_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SaveRecord record;
    std::string error;
    if (!decode_save(data, size, record, error)) return 0;
    std::vector<uint8_t> again = encode_save(record);
    SaveRecord back;
    if (!decode_save(again.data(), again.size(), back, error)) std::abort();
    if (back.hit_arr != record.hit_arr || back.obj_eff_arr1 != record.obj_eff_arr1 ||
        back.obj_arr != record.obj_arr || back.seen_arr != record.seen_arr ||
        back.code_arr != record.code_arr || back.door_arr != record.door_arr ||
        back.inv_items != record.inv_items || back.resume != record.resume)
        std::abort();
    return 0;
}
