#pragma once
// Byte sort keys of the texts that lists sort for display: two keys compare
// as bytes (QByteArray's order) as DisplayCollator() compares their texts,
// equal keys for texts it holds equal. A list makes one key per text and
// then sorts by comparing bytes.
#include <QByteArray>
#include <QStringView>

QByteArray DisplaySortKey(QStringView text);
