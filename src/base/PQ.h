#pragma once
// Section "PQ" of the settings block: the translation and quality names.
#include <QStringList>

class TConfig;

// "PQCount" and "QualCount" hold the highest index (-1 for an empty list),
// then "Per" + i and "Qual" + i the names.
void WriteTranslationQualityLists(TConfig& config, const QStringList& translations,
                                  const QStringList& qualities);
// Appends the stored names to the lists it is given; a block without the
// section leaves them unchanged.
void ReadTranslationQualityLists(const TConfig& config, QStringList& translations,
                                 QStringList& qualities);
