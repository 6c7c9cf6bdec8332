#pragma once
// Readers of the base versions this program converts (3.04a, 3.05e, 3.05f,
// 3.06a) and the progress they report to the conversion window.
#include "base/FilmClass.h"

#include <QString>
#include <cstdint>

// What the conversion window shows. The core calls it; the window (or a
// test) implements it. Every call may come once per film: the window keeps
// its repaints cheap.
class TConvertProgress {
public:
    virtual ~TConvertProgress() = default;
    virtual void Show() {}
    virtual void Hide() {}
    // Caption and the two file names.
    virtual void SetBases(int32_t OldVersion, int32_t NewVersion, const QString& SourceName,
                          const QString& NewName) {
        (void)OldVersion;
        (void)NewVersion;
        (void)SourceName;
        (void)NewName;
    }
    // The records bar.
    virtual void SetRange(int Position, int Max) {
        (void)Position;
        (void)Max;
    }
    virtual void SetPosition(int Position) { (void)Position; }
    // The status line.
    virtual void SetStatus(const QString& Text) { (void)Text; }
    // The overall gauge.
    virtual void SetTotal(int Max) { (void)Max; }
    virtual void SetTotalPosition(int Position) { (void)Position; }
    virtual void ResetTotal() {}
    // Lets the window repaint while the core works.
    virtual void ProcessEvents() {}
    // The pause before the window is hidden at the end.
    virtual void Pause(int Milliseconds) { (void)Milliseconds; }
};

// Each reads the file of its version and appends one film per stored record
// to Films, in file order, with the recycle bin and the settings of the base
// (3.04a: the default settings). Every count and length is checked against
// the bytes before the settings block; at a record that does not fit the
// user is asked whether to convert the films read so far. False when the
// answer was No: Films then holds what was read and the file is unchanged.
bool ReadBase304a(const QString& FileName, TFilmList& Films, TFilmClass& Base,
                  TConvertProgress& Progress);
bool ReadBase305e(const QString& FileName, TFilmList& Films, TFilmClass& Base,
                  TConvertProgress& Progress);
bool ReadBase305f(const QString& FileName, TFilmList& Films, TFilmClass& Base,
                  TConvertProgress& Progress);
// Tagged records; damage goes to the read-error dialog as in the current
// reader. The RTF descriptions become the program's own description block;
// one that cannot be read keeps its bytes.
bool ReadBase306a(const QString& FileName, TFilmList& Films, TFilmClass& Base,
                  TConvertProgress& Progress);

// The converter the host hands to the base reader.
class TOldBaseReader : public TOldBaseConverter {
public:
    // Progress is not owned; null reports nowhere.
    explicit TOldBaseReader(TConvertProgress* Progress = nullptr);
    bool Handles(int32_t version) const override;
    bool Convert(int32_t version, const QString& fileName, TFilmClass& base) override;
    void ShowCopy(const QString& copyName) override;
    void ShowWriting() override;
    void ShowWritten() override;

private:
    TConvertProgress& Progress() { return m_progress ? *m_progress : m_silent; }
    TConvertProgress* m_progress;
    TConvertProgress m_silent;
    QString m_copyName;
};
