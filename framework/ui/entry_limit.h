#pragma once
// An entry that takes no more than its column holds, visibly: typing stops at the limit (and a paste
// is cut to it, as every edit of the suite does), the edit's tool tip gives the limit, and a key or a
// paste that meets it says so, naming the field ("La référence est limitée à 60 caractères."), until
// the text is shorter again. Nothing is ever cut without a word, neither on the screen nor at the save.
#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class QLineEdit;

namespace qor {

class TLimiteSaisie : public QObject {
    Q_OBJECT
  public:
    // Limits `edit` to `longueur` characters (nothing when 0). `nom` names the field as a sentence
    // begins ("La référence", "Le commentaire"). The notice shows in `avis` when given (the dialog's
    // own line for it), otherwise as a tool tip under the edit. The limit belongs to the edit.
    static TLimiteSaisie* Poser(QLineEdit* edit, int longueur, const QString& nom, QLabel* avis = nullptr);
    // The limit an edit was given by Poser, or null.
    static TLimiteSaisie* De(const QLineEdit* edit);

    int Longueur() const { return longueur_; }
    // The notice being shown; empty when none is (the text is below the limit again).
    const QString& Avis() const { return avisCourant_; }
    // The notice of a field named `nom` limited to `longueur` characters.
    static QString TexteAvis(const QString& nom, int longueur);

  private:
    TLimiteSaisie(QLineEdit* edit, int longueur, const QString& nom, QLabel* avis);
    void atteinte();
    void texteChange(const QString& texte);

    QLineEdit* edit_;
    int longueur_;
    QString nom_;
    QPointer<QLabel> avis_;
    QString avisCourant_;
};

}  // namespace qor
