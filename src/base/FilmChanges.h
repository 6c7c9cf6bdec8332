#pragma once
// The films that have something to write at the next save, kept in one list
// so that saving a few changes does not walk every film of a large base.
//
// A film joins the list when it is made (it is not stored yet) and whenever
// one of its dirty marks is set; it leaves when a save or a read finds it
// stored and clean, and when it is freed. The list may hold clean films and
// films of several bases: the writer checks each film's marks and base. Films
// are changed and saved on one thread (the GUI's), so the list has no lock.
#include <cstdint>
#include <vector>

struct TFilmType;
struct TFilmChangeMarks;

namespace FilmChanges {
// Puts the film on the list unless it is there.
void Note(TFilmChangeMarks& film);
// Takes the film off the list when it is stored and both marks are clear.
void ForgetIfSaved(TFilmType& film);
// Every film on the list, in no particular order.
std::vector<TFilmType*> Films();
} // namespace FilmChanges

// One of the two dirty marks of a film (0 or non-zero, as the record stores
// flags). Setting it non-zero puts the film on the change list. Offset is
// the mark's place in TFilmChangeMarks, which finds the film from the mark.
template <int Offset> class TDirtyMark {
public:
    TDirtyMark() = default;
    TDirtyMark(const TDirtyMark&) = delete;
    TDirtyMark& operator=(const TDirtyMark& other) { return *this = uint8_t(other); }
    TDirtyMark& operator=(uint8_t value);
    operator uint8_t() const { return m_value; }

private:
    friend struct TFilmChangeMarks;
    uint8_t m_value = 0;
};

// The part of a film record that the change list works with. Copies and
// moved-to records are new records: they join the list.
struct TFilmChangeMarks {
    TDirtyMark<0> FixedDirty;  // the stored fixed part is to be patched
    TDirtyMark<1> RecordDirty; // the whole record is to be written
    // Place on the change list, NoSlot when off it.
    uint32_t ChangeSlot = NoSlot;
    // Where the film was last seen in its base's film list: a hint the
    // writer checks before it trusts it.
    uint32_t ListIndex = 0;

    static constexpr uint32_t NoSlot = UINT32_MAX;

    TFilmChangeMarks() { FilmChanges::Note(*this); }
    TFilmChangeMarks(const TFilmChangeMarks& other) : ListIndex(other.ListIndex) {
        FixedDirty.m_value = other.FixedDirty;
        RecordDirty.m_value = other.RecordDirty;
        FilmChanges::Note(*this);
    }
    TFilmChangeMarks& operator=(const TFilmChangeMarks& other) {
        FixedDirty = other.FixedDirty;
        RecordDirty = other.RecordDirty;
        ListIndex = other.ListIndex;
        FilmChanges::Note(*this);
        return *this;
    }
    ~TFilmChangeMarks();
};

template <int Offset> TDirtyMark<Offset>& TDirtyMark<Offset>::operator=(uint8_t value) {
    m_value = value;
    if (value != 0)
        FilmChanges::Note(
            *reinterpret_cast<TFilmChangeMarks*>(reinterpret_cast<char*>(this) - Offset));
    return *this;
}
