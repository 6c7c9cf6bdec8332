/*
 * Builds the dialog that shows what a look-up script found for a film: ten fields, each with a
 * tick box and its text, plus a picture and OK and Cancel. BindSearchResults hooks a compiler's
 * result and picture callbacks to one shared form, which is created on first use and recorded in
 * SearchResultForm. DisplayResults fills the fields from FieldValues and runs the dialog modally.
 * Showing the form unticks fields left empty, Cancel unticks all of them, and Esc is filtered so
 * it either accepts or does nothing.
 */
#include "ext/SrcResults.h"

#include "ext/script/MyCompiler.h"
#include "ui/Unit2Layout.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTextEdit>
#include <algorithm>
#include <iterator>

// The one shared form: set by the first form built and cleared when that form is destroyed.
TSearchResultForm* SearchResultForm = nullptr;

using Unit2Layout::Place;

TSearchResultForm::TSearchResultForm(QWidget* parent) : QDialog(parent) {
    if (!SearchResultForm)
        SearchResultForm = this;
    setObjectName(QStringLiteral("SearchResultForm"));
    setWindowTitle(QStringLiteral("Результаты поиска"));
    // The size is fixed because every control below is placed at a fixed position.
    setFixedSize(683, 318);
    // The controls stand at fixed places measured for the small dialog font.
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);

    struct Row {
        QCheckBox* TSearchResultForm::*Check;
        const char* CheckName;
        const char* Caption;
        QLineEdit* TSearchResultForm::*Edit;
        const char* EditName;
        int X, Y, CheckWidth, EditWidth;
    };
    // Year and director share a row; the full description takes the rows
    // below the short one.
    static const Row rows[] = {
        {&TSearchResultForm::OriginalCheck, "OriginalCheck", "Оригинальное название",
         &TSearchResultForm::OriginalEdit, "OriginalEdit", 8, 8, 160, 288},
        {&TSearchResultForm::SecondCheck, "SecondCheck", "Вторые названия",
         &TSearchResultForm::SecondEdit, "SecondEdit", 8, 34, 160, 288},
        {&TSearchResultForm::ActersCheck, "ActersCheck", "Актеры", &TSearchResultForm::ActersEdit,
         "ActersEdit", 8, 60, 160, 288},
        {&TSearchResultForm::CompanyCheck, "CompanyCheck", "Компания",
         &TSearchResultForm::CompanyEdit, "CompanyEdit", 8, 86, 160, 288},
        {&TSearchResultForm::CountryCheck, "CountryCheck", "Страна",
         &TSearchResultForm::CountryEdit, "CountryEdit", 8, 112, 160, 288},
        {&TSearchResultForm::GenreCheck, "GenreCheck", "Жанр", &TSearchResultForm::GenreEdit,
         "GenreEdit", 8, 138, 160, 288},
        {&TSearchResultForm::SmallDescCheck, "SmallDescCheck", "Краткое описание",
         &TSearchResultForm::SmallDescEdit, "SmallDescEdit", 8, 190, 160, 288},
        {&TSearchResultForm::FullDescCheck, "FullDescCheck", "Полное описание", nullptr,
         "FullDescEdit", 8, 216, 160, 288},
        {&TSearchResultForm::YearCheck, "YearCheck", "Год", &TSearchResultForm::YearEdit,
         "YearEdit", 8, 164, 160, 56},
        {&TSearchResultForm::ManagerCheck, "ManagerCheck", "Режиссер",
         &TSearchResultForm::ManagerEdit, "ManagerEdit", 230, 164, 80, 148},
    };
    // Each row gets a tick box and an edit two pixels to the right of the box. For example,
    // YearCheck at x 8 with width 160 puts YearEdit at x 170, and ManagerCheck at 230 with width
    // 80 puts ManagerEdit at 312.
    for (int i = 0; i < 10; ++i) {
        const Row& r = rows[i];
        auto* check = Place(new QCheckBox(QString::fromUtf8(r.Caption), this), r.CheckName, r.X,
                            r.Y + 2, r.CheckWidth, 17);
        // The tag is the table index plus one; FieldCheck, Edit and FieldCheckClick use it to pair
        // a box with its edit.
        check->setProperty("Tag", i + 1);
        check->setChecked(true);
        this->*r.Check = check;
        m_checks[i] = check;
        const int editX = r.X + r.CheckWidth + 2;
        // The row without an edit member is the full description, which gets a multi-line
        // plain-text edit 64 pixels tall instead of a line edit.
        if (r.Edit) {
            auto* edit = Place(new QLineEdit(this), r.EditName, editX, r.Y, r.EditWidth, 21);
            this->*r.Edit = edit;
            m_edits[i] = edit;
        } else {
            FullDescEdit = Place(new QTextEdit(this), r.EditName, editX, r.Y, r.EditWidth, 64);
            FullDescEdit->setAcceptRichText(false);
            FullDescEdit->setLineWrapMode(QTextEdit::NoWrap);
            FullDescEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            FullDescEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            m_edits[i] = FullDescEdit;
        }
        connect(check, &QCheckBox::clicked, this, [this, check] { FieldCheckClick(check); });
    }

    Image1 = Place(new QLabel(this), "Image1", 466, 6, kImageWidth, kImageHeight);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setFrameShape(QFrame::Box);
    PictureCheck = Place(new QCheckBox(QStringLiteral("Картинка"), this), "PictureCheck", 466, 297,
                         kImageWidth, 17);
    PictureCheck->setChecked(true);

    mxFlatButton1 =
        Place(new QPushButton(QStringLiteral("OK"), this), "mxFlatButton1", 280, 288, 82, 25);
    mxFlatButton2 =
        Place(new QPushButton(QStringLiteral("Отмена"), this), "mxFlatButton2", 370, 288, 82, 25);
    connect(mxFlatButton1, &QPushButton::clicked, this, &QDialog::accept);
    connect(mxFlatButton2, &QPushButton::clicked, this, &TSearchResultForm::CancelClick);

    // Every child gets this filter so Esc can be handled per widget before the dialog's own key
    // handling sees it.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

TSearchResultForm::~TSearchResultForm() {
    if (SearchResultForm == this)
        SearchResultForm = nullptr;
}

QCheckBox* TSearchResultForm::FieldCheck(int tag) const {
    // Tags outside 1 to 10 give null.
    return tag >= 1 && tag <= 10 ? m_checks[tag - 1] : nullptr;
}

QWidget* TSearchResultForm::Edit(int tag) const {
    return tag >= 1 && tag <= 10 ? m_edits[tag - 1] : nullptr;
}

QString TSearchResultForm::EditText(int tag) const {
    if (QWidget* edit = Edit(tag)) {
        if (auto* line = qobject_cast<QLineEdit*>(edit))
            return line->text();
        // Any edit that is not a line edit is the full-description text edit.
        return static_cast<QTextEdit*>(edit)->toPlainText();
    }
    return {};
}

void TSearchResultForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A value the script left empty is not offered: taking it over would
    // clear what the film has, unless the user ticks it.
    for (int tag = 1; tag <= 10; ++tag) {
        QCheckBox* box = m_checks[tag - 1];
        box->setChecked(!EditText(tag).isEmpty());
        // Called by hand because setChecked does not emit clicked, and the edit's enabled state
        // must follow the box.
        FieldCheckClick(box);
    }
}

void TSearchResultForm::FieldCheckClick(QCheckBox* box) {
    if (QWidget* edit = Edit(box->property("Tag").toInt()))
        edit->setEnabled(box->isChecked());
}

void TSearchResultForm::CancelClick() {
    // Every field is unticked and its edit disabled before reject, so no field is offered for
    // taking over.
    for (QCheckBox* box : m_checks) {
        box->setChecked(false);
        FieldCheckClick(box);
    }
    reject();
}

bool TSearchResultForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Esc in a text, on a field box or on OK keeps what is shown.
        QWidget* w = qobject_cast<QWidget*>(watched);
        // Climbs to the dialog's direct child, so Esc in the viewport inside the full-description
        // edit counts as Esc in that edit.
        while (w && w->parentWidget() != this)
            w = w->parentWidget();
        // Year and director are excluded even though they are in m_edits, so Esc there is
        // swallowed as it is elsewhere.
        const bool keeps =
            w && w != YearEdit && w != ManagerEdit &&
            (std::find(std::begin(m_edits), std::end(m_edits), w) != std::end(m_edits) ||
             std::find(std::begin(m_checks), std::end(m_checks), w) != std::end(m_checks) ||
             w == mxFlatButton1);
        if (keeps)
            accept();
        // Elsewhere Esc does nothing: the boxes are ticked or unticked only
        // by the user, and the dialog closes by its buttons.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TSearchResultForm::keyPressEvent(QKeyEvent* event) {
    // Esc reaching the dialog itself is dropped, because QDialog would reject directly and skip
    // CancelClick's unticking.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

bool TSearchResultForm::DisplayResults() {
    // Texts from pages are shown as they are, never as markup.
    const std::pair<QLineEdit*, int> texts[] = {
        {OriginalEdit, fieldOriginalTitle}, {SecondEdit, fieldTranslatedTitle},
        {ActersEdit, fieldActors},          {CompanyEdit, 0},
        {CountryEdit, fieldCountry},        {GenreEdit, fieldCategory},
        {SmallDescEdit, fieldDescription}};
    // A field of 0 clears the edit, so CompanyEdit is always shown empty.
    for (const auto& [edit, field] : texts)
        edit->setText(field ? FieldValues[size_t(field)] : QString());
    FullDescEdit->setPlainText(FieldValues[fieldComments]);
    YearEdit->setText(FieldValues[fieldYear]);
    ManagerEdit->setText(FieldValues[fieldDirector]);
    // Runs modally; true only when the dialog ends accepted, by OK or by Esc on a field.
    return exec() == QDialog::Accepted;
}

void TSearchResultForm::SetPicture(const QImage& picture) {
    // The full picture is kept; only the shown copy is scaled.
    m_picture = picture;
    if (picture.isNull()) {
        Image1->clear();
        return;
    }
    // One pixel is left on each side for the box frame. Larger pictures shrink to fit and keep
    // their proportions; smaller ones are shown at their own size.
    const QSize box(kImageWidth - 2, kImageHeight - 2);
    QImage shown = picture;
    if (picture.width() > box.width() || picture.height() > box.height())
        shown = picture.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    Image1->setPixmap(QPixmap::fromImage(shown));
    // repaint() draws the picture at once instead of waiting for the next event loop pass.
    Image1->repaint();
}

// Creates the form on first use; later calls return that same form whatever owner they pass.
TSearchResultForm& SearchResultFormFor(QWidget* owner) {
    if (!SearchResultForm)
        new TSearchResultForm(owner); // owned by Owner; sets SearchResultForm
    return *SearchResultForm;
}

void BindSearchResults(TCompiler& compiler, QWidget* owner) {
    // The callbacks look the form up on each call, so if the form has been destroyed since
    // binding, a new one is built.
    compiler.OnDisplayResults = [owner] { return SearchResultFormFor(owner).DisplayResults(); };
    compiler.OnPicture = [owner](const QImage& picture) {
        SearchResultFormFor(owner).SetPicture(picture);
    };
}
