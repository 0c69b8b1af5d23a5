#pragma once
// The dialog of one reference element (domain, activity, service, purchase procedure): its code and
// label, and for an activity the origin of its financial report. OK runs the element's checks; a
// refusal shows its message, puts the focus on the field and keeps the dialog open with what was
// typed. The code edit drops the keys outside the element's characters (a pasted text gets in and is
// refused by the checks, naming the characters) and shows capitals.
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <functional>

#include "framework/ui/detail_window.h"
#include "pilvo/references/reference_checks.h"

namespace qor::pilvo::references {

class TfrmDetailReference : public TfrmCModeleDetail {
    Q_OBJECT
  public:
    struct Options {
        QString suffixe;         // "d'un domaine": the caption after the mode's word
        int aide = 0;
        int aideBouton = 0;      // the Help button's own context when it differs from the dialog's
        int longueurCode = 6;
        int longueurLibelle = 40;
        bool plus = false;       // "+" allowed in the code
        bool majuscules = true;  // the code typed in capitals
        bool origine = false;    // the activities' origin group
        int longueurMinCode = 1; // OK needs a trimmed code this long
        // The checks OK runs on the trimmed code and label (empty: accepted).
        std::function<std::vector<Refus>(const QString& code, const QString& libelle, int origine)> controle;
    };

    TfrmDetailReference(const Options& options, QWidget* owner = nullptr);

    // Applies the mode with the values; for an activity `fixe` is the part of the code that cannot
    // change (the origin's digit, or the five characters of a subdivided root).
    void Preparer(ModeSaisie mode, const QString& code, const QString& libelle);
    // Activities: the origin group and the fixed start of the code.
    void PreparerActivite(bool subdivision);
    // A fixed start of the code followed by at most `apres` letters or digits (a special service's
    // "S" and five characters); an empty `fixe` frees the code again, keeping what it holds.
    void DebutFixe(const QString& fixe, int apres);
    QString Code() const { return edCode->text().trimmed(); }
    QString Libelle() const { return edLib->text().trimmed(); }
    int Origine() const;

    bool ControlerEcran() override;

    QLabel* lbCode;
    QLineEdit* edCode;
    QLabel* lbLib;
    QLineEdit* edLib;
    QGroupBox* rgOrigine = nullptr;
    QRadioButton* rbOrigine[3] = {nullptr, nullptr, nullptr};

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    Options options_;
    QString fixe_;       // the start of the code that cannot change
    int apresFixe_ = 0;  // characters allowed after it (0: no fixed start)
    bool subdivision_ = false;
    bool alphanumerique_ = false;  // only letters and digits may be typed after the fixed start
    void majOk();
    void majCode(const QString& texte);
    void choisirOrigine(int origine);
};

}  // namespace qor::pilvo::references
