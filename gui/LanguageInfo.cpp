/*
 * Maps a flat text position onto LanguageInfo's six arrays. Slot walks the blocks in struct order
 * and subtracts each block's length until the position falls inside one. The static_asserts tie
 * each section's last key in LanguageKeys to the position where the struct's arrays say that
 * section ends.
 */
#include "gui/LanguageInfo.h"

#include <iterator>

// Together, the first key and the last key of each section check that the array lengths agree with
// the table.
static_assert(LanguagePosition("Main", "Name") == 0);
static_assert(LanguagePosition("Common", "Combine") == 19);
static_assert(LanguagePosition("XeDoctor", "Msg_Default") == 42);
static_assert(LanguagePosition("XeConfig", "MItm_SensingAll") == 116);
static_assert(LanguagePosition("XeLoader", "Lbl_Delimiter") == 152);
static_assert(LanguagePosition("XeUpdate", "Btn_UnselectAll") == 169);

std::string* LanguageInfo::Slot(int position) {
    struct Block {
        std::string* first;
        int count;
    };
    const Block blocks[] = {{&Name, 1},
                            {TxtCommonInfo, static_cast<int>(std::size(TxtCommonInfo))},
                            {TxtXeDoctor, static_cast<int>(std::size(TxtXeDoctor))},
                            {TxtXeConfig, static_cast<int>(std::size(TxtXeConfig))},
                            {TxtXeLoader, static_cast<int>(std::size(TxtXeLoader))},
                            {TxtXeUpdate, static_cast<int>(std::size(TxtXeUpdate))}};
    // Rejected before the loop, because a negative position would pass "position < block.count" in
    // the first block.
    if (position < 0) return nullptr;
    for (const Block& block : blocks) {
        // Position 25: after Name, 24 remains; after Common's 19, 5 remains; 5 < 23, so the result
        // is TxtXeDoctor[5], "Btn_Dump".
        if (position < block.count) return block.first + position;
        position -= block.count;
    }
    // Reached for positions from 170 up.
    return nullptr;
}

const std::string& LanguageInfo::Text(int position) const {
    static const std::string none;
    // Slot only computes an address, so casting away const to share it does not modify the object.
    const std::string* slot = const_cast<LanguageInfo*>(this)->Slot(position);
    return slot ? *slot : none;
}

void LanguageInfo::SetText(int position, const std::string& text) {
    if (std::string* slot = Slot(position)) *slot = text;
}
