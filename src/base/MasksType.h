#pragma once
// The saved filter masks of a base and section "Masks" of its settings block.
#include <QString>
#include <QStringList>

class TConfig;

// Two lists of equal length: entry i of Names (the text of the filter box)
// belongs to entry i of Exprs (the mask).
struct TSearchMasks {
    QStringList Names;
    QStringList Exprs;
    bool operator==(const TSearchMasks&) const = default;
};

// Empties both lists.
void InitMasks(TSearchMasks& masks);
// Appends one mask.
void AddMask(TSearchMasks& masks, const QString& name, const QString& expr);
// The 28 masks of a new base: five general ones and one per genre.
TSearchMasks DefaultSearchMasks();

// "Count", then "MaskName" + i and "Mask" + i for i = 1..Count.
void SaveMasks(TConfig& config, const TSearchMasks& masks);
// InitMasks, then the stored masks; a Count above the stored pairs reads the
// missing ones as empty masks.
void LoadMasks(const TConfig& config, TSearchMasks& masks);
