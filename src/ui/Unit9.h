#pragma once
// The about box: the product, its version line, the disclaimer and the
// credits, with buttons that write to the author and open the web site. A
// click on the author's line swaps the texts for the full-window picture.
#include <QDialog>
#include <QUrl>
#include <functional>

class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);
    ~TAboutBox() override;

    // The addresses the two buttons open.
    static QUrl MailAddress();
    static QUrl WebAddress();
    // "Version 3.06c (" + build date + ")".
    static QString VersionLine();
    // Opens an address through the desktop (tests replace it).
    std::function<bool(const QUrl&)> OpenUrl;

    QLabel* Label3() const { return m_label3; }
    QLabel* AuthorLabel() const { return m_author; }
    QLabel* Image1() const { return m_image; }
    QWidget* Panel1() const { return m_panel1; }
    QWidget* Panel2() const { return m_panel2; }

    void FormActivate();
    void TogglePicture();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_panel1;
    QWidget* m_panel2;
    QLabel* m_label3;
    QLabel* m_author;
    QLabel* m_image;
};
