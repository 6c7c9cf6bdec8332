/*
 * Stores the 13 film-list columns of a TConfig under the section "ViewModes", one key per field,
 * named by IndexedKey from a field name and the column index. WriteViewModes and ReadViewModes
 * walk the columns in the same order with the same 18 keys. Both mask the two font styles with
 * StyleBits, so a value in the file and a value in memory agree. Reading fills the array in place,
 * using the fallbacks passed to the Cfg readers. When a stored kind is out of range it resets the
 * layout with DefaultViewModes, while NewBaseViewModes builds a complete set from scratch.
 */
#include "base/ViewModesCfg.h"

#include "base/ConfigClass.h"
#include "base/SettingsKeys.h"

namespace {
const char* const Section = "ViewModes";
const QString DefaultFont = QStringLiteral("MS Sans Serif");
// These fallbacks serve ReadViewModes when a key is missing and are also the starting values of
// NewBaseViewModes, so a column read without colour keys matches a new base.
constexpr TColorValue DefaultFore = 0xFFFFFF;
constexpr TColorValue DefaultBack = 0x808040;
constexpr TColorValue DefaultCursor = 0xFF0000;
// Only bold and italic survive the font-style byte.
constexpr uint8_t StyleBits = 0x03;
} // namespace

void WriteViewModes(TConfig& config, const TViewModes& viewModes) {
    // The count 13 is fixed here, in the reader and in both default builders, and the key suffix
    // is the column index 0..12; changing the count means changing all four loops.
    for (int i = 0; i < 13; ++i) {
        const TViewPole& c = viewModes[i];
        config.WriteString(Section, IndexedKey("BefText", i), c.BefText);
        config.WriteString(Section, IndexedKey("AftText", i), c.AftText);
        config.WriteWord(Section, IndexedKey("CharLen", i), c.CharLen);
        config.WriteInteger(Section, IndexedKey("PixelLen", i), c.PixelLen);
        // Visible is a byte field: any nonzero value is written as true and read back as 1.
        config.WriteBool(Section, IndexedKey("Visible", i), c.Visible != 0);
        config.WriteByte(Section, IndexedKey("ID", i), c.ID);
        config.WriteInteger(Section, IndexedKey("SelFore", i), c.SelFore);
        config.WriteInteger(Section, IndexedKey("SelBack", i), c.SelBack);
        config.WriteInteger(Section, IndexedKey("NoSelFore", i), c.NoSelFore);
        config.WriteInteger(Section, IndexedKey("NoSelBack", i), c.NoSelBack);
        config.WriteString(Section, IndexedKey("SelFName", i), c.SelFName);
        config.WriteInteger(Section, IndexedKey("SelFSize", i), c.SelFSize);
        // Masking on write as well as on read keeps bits above bold and italic out of the file.
        config.WriteByte(Section, IndexedKey("SelFStyle", i), c.SelFStyle & StyleBits);
        config.WriteString(Section, IndexedKey("NoSelFName", i), c.NoSelFName);
        config.WriteInteger(Section, IndexedKey("NoSelFSize", i), c.NoSelFSize);
        config.WriteByte(Section, IndexedKey("NoSelFStyle", i), c.NoSelFStyle & StyleBits);
        config.WriteInteger(Section, IndexedKey("SelCursor", i), c.SelCursor);
        config.WriteInteger(Section, IndexedKey("NoSelCursor", i), c.NoSelCursor);
    }
}

// Each column's fields are assigned before its kind is checked, so a column with a kind above 12
// still has its texts and colours stored before the reset.
void ReadViewModes(const TConfig& config, TViewModes& viewModes) {
    for (int i = 0; i < 13; ++i) {
        TViewPole& c = viewModes[i];
        c.BefText = CfgReadString(config, Section, IndexedKey("BefText", i), QString());
        c.AftText = CfgReadString(config, Section, IndexedKey("AftText", i), QString());
        c.CharLen = CfgReadWord(config, Section, IndexedKey("CharLen", i), 0);
        c.PixelLen = CfgReadInteger(config, Section, IndexedKey("PixelLen", i), 0);
        c.Visible = CfgReadBool(config, Section, IndexedKey("Visible", i), false) ? 1 : 0;
        c.ID = CfgReadByte(config, Section, IndexedKey("ID", i), 0);
        c.SelFore = CfgReadInteger(config, Section, IndexedKey("SelFore", i), DefaultFore);
        c.SelBack = CfgReadInteger(config, Section, IndexedKey("SelBack", i), DefaultBack);
        c.NoSelFore = CfgReadInteger(config, Section, IndexedKey("NoSelFore", i), DefaultFore);
        c.NoSelBack = CfgReadInteger(config, Section, IndexedKey("NoSelBack", i), DefaultBack);
        c.SelFName = CfgReadString(config, Section, IndexedKey("SelFName", i), DefaultFont);
        // A missing size reads as 8, the same size NewBaseViewModes gives.
        c.SelFSize = CfgReadInteger(config, Section, IndexedKey("SelFSize", i), 8);
        c.SelFStyle = CfgReadByte(config, Section, IndexedKey("SelFStyle", i), 0) & StyleBits;
        c.NoSelFName = CfgReadString(config, Section, IndexedKey("NoSelFName", i), DefaultFont);
        c.NoSelFSize = CfgReadInteger(config, Section, IndexedKey("NoSelFSize", i), 8);
        c.NoSelFStyle = CfgReadByte(config, Section, IndexedKey("NoSelFStyle", i), 0) & StyleBits;
        c.SelCursor = CfgReadInteger(config, Section, IndexedKey("SelCursor", i), DefaultCursor);
        c.NoSelCursor =
            CfgReadInteger(config, Section, IndexedKey("NoSelCursor", i), DefaultCursor);
        // The check runs after the column is stored. For example, kind 20 in column 5 leaves
        // columns 0..5 with the colours and fonts just read, leaves columns 6..12 with what they
        // held, and gives all 13 columns the default layout.
        if (c.ID > 12) {
            DefaultViewModes(viewModes);
            return;
        }
    }
}

// Only texts, widths, visibility and kinds are touched, so this can follow a partial read without
// undoing the colours and fonts.
void DefaultViewModes(TViewModes& viewModes) {
    for (int i = 0; i < 13; ++i) {
        TViewPole& c = viewModes[i];
        c.BefText.clear();
        c.AftText.clear();
        c.CharLen = 0;
        c.PixelLen = 100;
        c.Visible = i == 2 ? 1 : 0;
        // The kind equals the position, so each kind 0..12 appears exactly once and every ID stays
        // in the range ReadViewModes accepts.
        c.ID = uint8_t(i);
    }
}

TViewModes NewBaseViewModes() {
    // Kinds holds each value 0..12 once, so a new base also has each kind once; column i gets kind
    // Kinds[i] and width Widths[i], for example column 2 gets kind 2 and width 456 and is the
    // visible one.
    static const uint8_t Kinds[13] = {10, 12, 2, 6, 3, 4, 5, 7, 8, 1, 0, 11, 9};
    static const int32_t Widths[13] = {272, 144, 456, 217, 93,  198, 198,
                                       243, 241, 103, 272, 148, 103};
    TViewModes modes;
    for (int i = 0; i < 13; ++i) {
        TViewPole& c = modes[i];
        c.BefText.clear();
        // Only the last column carries a suffix text.
        c.AftText = i == 12 ? QStringLiteral("x") : QString();
        c.CharLen = 0;
        c.PixelLen = Widths[i];
        c.Visible = i == 2 ? 1 : 0;
        c.ID = Kinds[i];
        c.SelFore = DefaultFore;
        c.SelBack = DefaultBack;
        c.NoSelFore = DefaultFore;
        c.NoSelBack = DefaultBack;
        c.SelFName = DefaultFont;
        c.SelFSize = 8;
        c.SelFStyle = 1; // bold
        c.NoSelFName = DefaultFont;
        c.NoSelFSize = 8;
        c.NoSelFStyle = 0;
        c.SelCursor = DefaultCursor;
        c.NoSelCursor = DefaultCursor;
    }
    return modes;
}
