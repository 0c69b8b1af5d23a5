#pragma once
// The splash window shown while the main data module connects to the year's base.
#include <QWidget>

class QLabel;

namespace qor {

class TfrmIntro : public QWidget {
    Q_OBJECT
public:
    // `firstWord`/`secondWord`: the program's name in large type ("Comptabilité" / "Générale").
    TfrmIntro(const QString& firstWord, const QString& secondWord, const QString& version, QWidget* parent = nullptr);
    QLabel* lVersion() const { return version_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QLabel* version_;
    QString versionText_;
    bool cursorSet_ = false;
};

}  // namespace qor
