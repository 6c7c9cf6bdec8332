#pragma once
// Placing the controls of the film edit dialog: a fixed-size dialog whose
// controls stand where its form puts them, each named as the form names it.
#include <QLabel>
#include <QString>
#include <QWidget>

namespace Unit2Layout {

template <typename W> W* Place(W* widget, const char* name, int x, int y, int w, int h) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

inline QLabel* AddLabel(QWidget* parent, const QString& text, int x, int y) {
    auto* label = new QLabel(text, parent);
    label->move(x, y);
    label->adjustSize();
    return label;
}

} // namespace Unit2Layout
