// The mask builder: its field table against the filter keywords, the key
// filters of the value box, the clauses it appends, and the dialog driven
// by keys as a user would, with the settings dialog's mask button.
#include "keys_kit.h"
#include "settings_kit.h"

#include "base/Finder.h"
#include "base/GenresWork.h"
#include "base/MaskBuilder.h"
#include "settings/FindOptions.h"
#include "settings/Unit17.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// Qt test class that drives the mask builder through its free functions and through
// TFindOptionsForm and TSetupForm; the host and prompts fields are shared by every base the tests
// create.
class TestMaskBuilder : public QObject {
    Q_OBJECT

    TSettingsHost m_host;
    // Records the messages the dialog shows instead of displaying them; init resets it before each
    // test, so the refused-value check in dialog can count exactly one message.
    TSettingsPrompts m_prompts;

    // Builds a fresh base with default settings plus two qualities, one translation and one
    // friend, so the pick lists in fieldTable have known contents; the caller owns it and keeps it
    // alive while a form points at it.
    std::unique_ptr<TFilmClass> NewBase() {
        auto base = std::make_unique<TFilmClass>(QString(), false, QString(), &m_host, &m_prompts);
        SetDefaultSettings(*base);
        base->Qualities = QStringList{"DVD", "VHS"};
        base->Translations = QStringList{"Авторский"};
        TOneFriend f;
        f.Name = "Петя";
        f.Id = 1;
        base->Friends.push_back(f);
        return base;
    }

    // Linear search of the field table by visible label; returns -1 when no field has that label,
    // which fieldTable checks before indexing.
    static int FieldIndex(const QString& label) {
        for (size_t i = 0; i < MaskFields().size(); ++i)
            if (MaskFields()[i].Label == label)
                return int(i);
        return -1;
    }

    // Setting the index alone does not rebuild the dialog; ComboBox1Change then applies the
    // field's conditions, value box and key filter as a user's choice would.
    static void Choose(TFindOptionsForm& form, const QString& label) {
        form.ComboBox1()->setCurrentIndex(FieldIndex(label));
        form.ComboBox1Change();
    }

    // Collects a combo box's item texts in order so QCOMPARE can check them against an expected
    // list.
    static QStringList Items(const QComboBox* box) {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }

private slots:
    // Runs before each test function, discarding messages left by an earlier one.
    void init() { m_prompts = TSettingsPrompts(); }

    // Every field's keyword is one the filter knows, in the builder's order.
    void fieldsAreTheFilterKeywords() {
        // The table is expected to hold 32 fields, and their keywords must match
        // FinderBuilderKeywords item by item, so reordering either side fails here.
        QCOMPARE(int(MaskFields().size()), 32);
        QStringList keywords;
        for (const TMaskField& f : MaskFields())
            keywords << f.Keyword();
        QCOMPARE(keywords, FinderBuilderKeywords());
    }

    // One row per field: its value box, how many conditions it offers, the key filter for typed
    // text, what a pick list offers and whether its first item is preselected.
    void fieldTable_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("box");
        QTest::addColumn<int>("conditions");
        QTest::addColumn<int>("keys");
        QTest::addColumn<QStringList>("values"); // offered, the picked one first when one is
        QTest::addColumn<bool>("picked");
        using B = TMaskValueBox;
        using K = TMaskKeys;
        // The label doubles as the row name and is read as UTF-8 because it is Cyrillic.
        const auto row = [](const char* l, B b, int c, K k, QStringList v = {}, bool p = false) {
            QTest::newRow(l) << QString::fromUtf8(l) << int(b) << c << int(k) << v << p;
        };
        row("Текст с регистром", B::Editable, 1, K::Any);
        row("Текст без регистра", B::Editable, 1, K::Any);
        row("Точное имя файла", B::Editable, 1, K::Any);
        row("Дата создания", B::Date, 6, K::Date);
        row("Дата записываемых", B::Date, 6, K::Date);
        row("Время фильма", B::EditableEmpty, 6, K::Time);
        row("Номер диска", B::EditableEmpty, 6, K::Digits);
        row("Размер файла", B::EditableEmpty, 6, K::Digits);
        row("Количество дисков", B::Editable, 6, K::Digits);
        row("Год выпуска", B::Editable, 6, K::Digits);
        row("Рейтинг фильма", B::Editable, 6, K::Digits);
        row("Разрешение", B::EditableEmpty, 6, K::Resolution);
        row("ID аудио кодека", B::Editable, 6, K::Hex);
        // The genre list comes from DefaultGenres, while the quality, translation and friend lists
        // come from what NewBase put into the base.
        row("Жанр", B::PickList, 2, K::Any, DefaultGenres());
        row("Качество фильма", B::PickList, 2, K::Any, {"DVD", "VHS"});
        row("Перевод", B::PickList, 2, K::Any, {"Авторский"});
        row("Новый", B::PickList, 2, K::Any, {"новый"}, true);
        row("Отметка", B::PickList, 2, K::Any, {"отмечен"}, true);
        row("Просмотренный", B::PickList, 2, K::Any, {"просмотрен"}, true);
        row("Субтитры", B::PickList, 2, K::Any, {"присутствуют"}, true);
        row("Удаленные", B::PickList, 2, K::Any, {"удален"}, true);
        row("Дублирование названия", B::PickList, 1, K::Any,
            {"английское название", "русское название"}, true);
        // Отдано offers "в коллекции" before the single friend, and that first item is
        // preselected.
        row("Отдано", B::PickList, 2, K::Any, {"в коллекции", "Петя"}, true);
        row("Заказано", B::PickList, 2, K::Any, {"Петя"}, true);
        row("Записать", B::PickList, 2, K::Any, {"Петя"}, true);
        row("Тип носителя", B::PickList, 6, K::Any,
            {"DVD", "CD900", "CD800", "CD700", "CD650", "VCD"}, true);
    }
    // The table, and what choosing each field does to the dialog.
    void fieldTable() {
        QFETCH(QString, label);
        QFETCH(int, box);
        QFETCH(int, conditions);
        QFETCH(int, keys);
        QFETCH(QStringList, values);
        QFETCH(bool, picked);
        const int index = FieldIndex(label);
        QVERIFY(index >= 0);
        const TMaskField& field = MaskFields()[size_t(index)];
        QCOMPARE(int(field.Box), box);
        QCOMPARE(int(field.Conditions().size()), conditions);
        QCOMPARE(int(field.Keys), keys);

        // Typing "1" before choosing the field shows whether the choice keeps or clears text
        // already in the value box.
        auto base = NewBase();
        TFindOptionsForm form;
        form.SetBase(base.get());
        form.ComboBox3()->setEditText("1");
        Choose(form, label);
        QCOMPARE(Items(form.ComboBox2()), field.Conditions());
        // A field with a single condition has it selected at once; with several, nothing is
        // selected until the user picks one.
        QCOMPARE(form.ComboBox2()->currentIndex(), conditions == 1 ? 0 : -1);
        // isVisibleTo judges visibility relative to the form, which works even though this form is
        // never shown.
        QCOMPARE(form.DateEdit1()->isVisibleTo(&form), box == int(TMaskValueBox::Date));
        if (box == int(TMaskValueBox::PickList)) {
            QCOMPARE(Items(form.ComboBox3()), values);
            QCOMPARE(form.ComboBox3()->currentIndex(), picked ? 0 : -1);
            QVERIFY(!form.ComboBox3()->isEditable());
        } else if (box == int(TMaskValueBox::Date)) {
            // For date fields the value box mirrors the picker's date in day.month.year form, e.g.
            // 13.09.2004.
            QCOMPARE(form.ComboBox3()->currentText(),
                     form.DateEdit1()->date().toString("dd.MM.yyyy"));
        } else {
            // Typed text stays unless the field empties the box.
            QCOMPARE(form.ComboBox3()->currentText(),
                     box == int(TMaskValueBox::Editable) ? "1" : "");
        }
    }

    // Each row lists what survives a key filter. In time, Ж and ж become ":"; in date, ю becomes
    // "."; in resolution, X, ч and Ч become "x" and "-" is dropped; hex keeps 0-9 and a-f in
    // either case, so "0aFgG9" gives "0aF9".
    void keyFilters_data() {
        QTest::addColumn<int>("keys");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        using K = TMaskKeys;
        QTest::newRow("any") << int(K::Any) << "Ab ]1"
                             << "Ab ]1";
        QTest::newRow("digits") << int(K::Digits) << "12a-3 "
                                << "123";
        QTest::newRow("time") << int(K::Time) << "1Ж30ж00:x"
                              << "1:30:00:";
        QTest::newRow("date") << int(K::Date) << "01ю02.2003a"
                              << "01.02.2003";
        QTest::newRow("resolution") << int(K::Resolution) << "720X576ч1Чx-"
                                    << "720x576x1xx";
        QTest::newRow("hex") << int(K::Hex) << "0aFgG9"
                             << "0aF9";
    }
    void keyFilters() {
        QFETCH(int, keys);
        QFETCH(QString, typed);
        QFETCH(QString, result);
        // FilterMaskText filters a whole string at once, the path a pasted text takes.
        QCOMPARE(FilterMaskText(TMaskKeys(keys), typed), result);
        // Backspace: only the free-text boxes take it.
        QCOMPARE(FilterMaskKey(TMaskKeys(keys), QLatin1Char('\b')).has_value(),
                 keys == int(TMaskKeys::Any));
    }

    // The connective chosen now is written after the new clause, while "нет действия" puts "and"
    // before it only when the mask ends in a clause, not after a connective or "not"; trailing
    // spaces collapse, so "(НОВЫЙ=[новый])  " becomes "(НОВЫЙ=[новый]) and ЖАНР=[Боевик]".
    void clauses_data() {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("connective");
        QTest::addColumn<QString>("result");
        QTest::newRow("first, with и") << ""
                                       << "и"
                                       << "ЖАНР=[Боевик] and ";
        QTest::newRow("или") << ""
                             << "или"
                             << "ЖАНР=[Боевик] or ";
        QTest::newRow("не negates the next clause") << ""
                                                    << "не"
                                                    << "ЖАНР=[Боевик] and not ";
        QTest::newRow("after a connective") << "ГОД_ВЫПУСКА>[2000] or "
                                            << "нет действия"
                                            << "ГОД_ВЫПУСКА>[2000] or ЖАНР=[Боевик]";
        QTest::newRow("after a clause without one") << "ГОД_ВЫПУСКА>[2000]"
                                                    << "нет действия"
                                                    << "ГОД_ВЫПУСКА>[2000] and ЖАНР=[Боевик]";
        QTest::newRow("after a group") << "(НОВЫЙ=[новый])  "
                                       << "нет действия"
                                       << "(НОВЫЙ=[новый]) and ЖАНР=[Боевик]";
        QTest::newRow("after not") << "not "
                                   << "нет действия"
                                   << "not ЖАНР=[Боевик]";
    }
    void clauses() {
        QFETCH(QString, mask);
        QFETCH(QString, connective);
        QFETCH(QString, result);
        // Every row appends the same clause, field ЖАНР, condition "=", value Боевик, written as
        // ЖАНР=[Боевик].
        QCOMPARE(AppendMaskClause(mask, "ЖАНР", "=", "Боевик", connective), result);
    }

    // The dialog: the default genre mask built from the pickers, keys as a
    // user presses them, a refused value.
    void dialog() {
        auto base = NewBase();
        // Passing the prompts recorder sends the refusal message into m_prompts.Messages.
        TFindOptionsForm form(nullptr, &m_prompts);
        QCOMPARE(form.windowTitle(), QStringLiteral("Настройка поиска"));
        form.SetBase(base.get());
        form.show();
        // Key clicks and focus need an exposed window.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.ComboBox4()->currentText(), QStringLiteral("нет действия"));
        QCOMPARE(Items(form.ComboBox4()), QStringList({"и", "или", "не", "нет действия"}));

        // "Жанр" with no genre picked adds nothing.
        Choose(form, "Жанр");
        // With no condition, and then with a condition but no genre, the add button leaves the
        // mask empty.
        form.Button1Click();
        QCOMPARE(form.Edit1()->text(), QString());
        form.ComboBox2()->setCurrentIndex(0);
        form.Button1Click();
        QCOMPARE(form.Edit1()->text(), QString());
        form.ComboBox3()->setCurrentText("Боевик");
        form.ComboBox4()->setCurrentText("и");
        form.Button1Click();
        // After a clause is added the connective resets to "нет действия", so the next clause gets
        // its "and" from AppendMaskClause, not from a leftover choice.
        QCOMPARE(form.ComboBox4()->currentText(), QStringLiteral("нет действия"));
        Choose(form, "Отметка");
        form.ComboBox2()->setCurrentIndex(0);
        // Return in the value box adds the clause like the add button, with Отметка's preselected
        // value.
        QTest::keyClick(form.ComboBox3(), Qt::Key_Return);
        QCOMPARE(form.Edit1()->text(), QStringLiteral("ЖАНР=[Боевик] and ОТМЕТКА=[отмечен]"));

        // "Номер диска": "12a" gives "12", Backspace does nothing; Enter adds.
        form.Button4Click();
        QCOMPARE(form.Edit1()->text(), QString());
        Choose(form, "Номер диска");
        QLineEdit* value = form.ComboBox3()->lineEdit();
        QVERIFY(value);
        value->setFocus();
        // TypeText sends one key at a time, so the Digits filter drops "a".
        TypeText(value, "12a");
        QTest::keyClick(value, Qt::Key_Backspace);
        QCOMPARE(value->text(), QStringLiteral("12"));
        form.ComboBox2()->setCurrentText(">");
        // Keypad Enter adds the clause just as Return does.
        QTest::keyClick(value, Qt::Key_Enter);
        QCOMPARE(form.Edit1()->text(), QStringLiteral("НОМЕР_ДИСКА>[12]"));

        // The Russian keys of ":" and "x"; a pasted text is filtered too.
        Choose(form, "Время фильма");
        value = form.ComboBox3()->lineEdit();
        QCOMPARE(value->text(), QString());
        TypeText(value, "1Ж30");
        QCOMPARE(value->text(), QStringLiteral("1:30"));
        Choose(form, "Разрешение");
        value = form.ComboBox3()->lineEdit();
        TypeText(value, "720Ч576");
        QCOMPARE(value->text(), QStringLiteral("720x576"));
        // Emitting textEdited by hand makes the form run its whole-text filter as after a paste,
        // turning X into x and dropping o.
        value->clear();
        value->insert("640X48o0");
        emit value->textEdited(value->text());
        QCOMPARE(value->text(), QStringLiteral("640x480"));

        // A date: the picker writes the value in the Russian short format;
        // ю types the ".".
        Choose(form, "Дата создания");
        // Setting the picker's date writes it into the value box.
        form.DateEdit1()->setDate(QDate(2004, 9, 13));
        QCOMPARE(form.ComboBox3()->currentText(), QStringLiteral("13.09.2004"));
        form.ComboBox2()->setCurrentText("=>");
        form.Button4Click();
        // Return in the date picker also adds the clause.
        QTest::keyClick(form.DateEdit1(), Qt::Key_Return);
        QCOMPARE(form.Edit1()->text(), QStringLiteral("ДАТА_СОЗДАНИЯ=>[13.09.2004]"));

        // A value with "]" would end the clause: refused with a message.
        form.Button4Click();
        Choose(form, "Текст с регистром");
        // A "]" would close the bracket early, so Button1Click refuses it, leaves the mask empty
        // and shows one message naming "]".
        form.ComboBox3()->setEditText("a]b");
        form.Button1Click();
        QCOMPARE(form.Edit1()->text(), QString());
        QCOMPARE(m_prompts.Messages.size(), size_t(1));
        QVERIFY(m_prompts.Texts().front().contains("\"]\""));

        // Enter in the mask field is OK, Esc in a picker is Cancel.
        form.Edit1()->setText("НОВЫЙ=[новый]");
        // exec runs its own event loop, so the key press is queued with a zero timer to run inside
        // it; Return in the mask field accepts.
        QTimer::singleShot(0, [&] { QTest::keyClick(form.Edit1(), Qt::Key_Return); });
        QCOMPARE(form.exec(), int(QDialog::Accepted));
        // On reopening the connective is still "нет действия"; Esc in the field picker then
        // rejects.
        QTimer::singleShot(0, [&] {
            QCOMPARE(form.ComboBox4()->currentText(), QStringLiteral("нет действия"));
            QTest::keyClick(form.ComboBox1(), Qt::Key_Escape);
        });
        QCOMPARE(form.exec(), int(QDialog::Rejected));
    }

    // The settings dialog's "Маска поиска" edits the current mask row.
    void settingsMaskButton() {
        auto base = NewBase();
        TSetupForm setup;
        setup.SetBase(base.get());
        setup.FormActivate();
        // Makes row 5 the current row, the one the mask button edits.
        setup.SearchStringGrid()->setCurrentCell(5, 1);
        QString offered;
        // The builder runs modally, so it is driven from a queued lambda: it records the offered
        // mask, replaces it and clicks Button2, after which the new text reaches the grid row.
        QTimer::singleShot(0, [&] {
            auto* builder = setup.findChild<TFindOptionsForm*>("FindOptionsForm");
            QVERIFY(builder);
            offered = builder->Edit1()->text();
            builder->Edit1()->setText("НОВЫЙ=[новый]");
            builder->findChild<QPushButton*>("Button2")->click();
        });
        setup.findChild<QPushButton*>("MaskFindButton")->click();
        // The builder opened with the row's existing expression, and its accepted text was written
        // back to that same row.
        QCOMPARE(offered, base->SearchMasks.Exprs[5]);
        QCOMPARE(setup.SearchStringGrid()->Rows()[5].Expr, QStringLiteral("НОВЫЙ=[новый]"));
        // Detaches the setup form from the base before both go out of scope.
        setup.SetBase(nullptr);
    }

    // Saves an image of the builder, with a sample mask and a chosen field, to the path in
    // KINO_SCREENSHOT; skipped when the variable is unset or empty.
    void screenshot() {
        const QString target = qEnvironmentVariable("KINO_SCREENSHOT");
        if (target.isEmpty())
            QSKIP("KINO_SCREENSHOT not set");
        auto base = NewBase();
        TFindOptionsForm form;
        form.SetBase(base.get());
        form.Edit1()->setText("ЖАНР=[Комедия] and ГОД_ВЫПУСКА>[1975] and ");
        Choose(form, "Отметка");
        form.ComboBox2()->setCurrentIndex(0);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Lets pending paint events run so the grab shows the laid-out dialog.
        QApplication::processEvents();
        QVERIFY(form.grab().save(target));
    }
};

QTEST_MAIN(TestMaskBuilder)
#include "tst_maskbuilder.moc"
