#pragma once
// The detail of one receivable: creation of a hand entry (origins "1" to "3"), modification of an
// outstanding receivable, the account of a pending one, or visualisation. OK runs the checks of
// TdmCreances and its save; the refusals are shown through the suite's message box.
#include <exception>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "ledrin/receivables/receivables/receivables.h"

namespace qor {
class TAbandonSaisie;
class TNombreCurrency;
}

namespace qor::ledrin::receivables {

class TfrmDetailCreance : public QDialog {
    Q_OBJECT
  public:
    enum Mode { Creation, Modification, Visualisation };
    // `typeAppelant` 0: from the pending list (only the account may change). `etablissements`: the
    // lines offered in creation (identifier " - " name); the user's when empty.
    TfrmDetailCreance(TdmCreances& dm, Mode mode, int typeAppelant, std::int64_t creanceId, bool inclureSoldees,
                      QStringList etablissements = {}, QWidget* parent = nullptr);

    // False when the receivable could not be loaded (message 219 shown): the window is not to open.
    bool Charge() const { return charge_; }
    // Creation: preset establishment, origin ("1" to "3") and account.
    void Preparer(const QString& etablissementId, const QString& origine, std::int64_t compteId);
    // OK: the checks, then the save; true when saved (the dialog then closes with OK).
    bool Enregistrer();
    std::int64_t CreanceId() const { return creanceId_; }
    QString EtablissementChoisi() const;
    QString OrigineChoisie() const { return QString::number(cbOrigine->currentIndex() + 1); }
    std::int64_t CompteChoisi() const;

    // Visualisation from a list: moves the list (0 first, 1 prior, 2 next, 3 last) and gives the id
    // of its new current row, 0 when it has none; given, the navigation row and the keys Home, Up,
    // Down and End move the list and show its receivable.
    using Parcours = std::function<std::int64_t(int sens)>;
    void SetParcours(Parcours parcours);
    // Modification through a list: moves the list to its next row after a save and gives its id, 0
    // at the end; given, "Suivant" saves, then shows that receivable or closes with OK.
    using Suivante = std::function<std::int64_t()>;
    void SetSuivante(Suivante suivante);
    // Loads and shows another receivable; false (what was shown stays) when it is no longer found.
    bool Charger(std::int64_t creanceId);
    void Naviguer(int sens);
    void Suivant();

    static int ShowCreateModal(TdmCreances& dm, const QString& caption, Mode mode, int typeAppelant,
                               std::int64_t& creanceId, bool inclureSoldees, QWidget* parent = nullptr);

    QComboBox* cbEtablissement;
    QComboBox* cbOrigine;
    QComboBox* cbCompte;
    TNombreCurrency* edMontant;
    QLineEdit* edReste;
    QLineEdit* edReference;
    QLineEdit* edDebiteur;
    QLineEdit* edAdresse1;
    QLineEdit* edAdresse2;
    QLineEdit* edCodePostal;
    QLineEdit* edVille;
    QLineEdit* edDivision;
    QCheckBox* chkDelai;
    QDateEdit* dtDelai;
    QLineEdit* edCommentaire;
    // "Prélèvement automatique": a school-fee receivable of a pupil whose debtor pays by direct debit.
    QGroupBox* gbPrelevement;
    QCheckBox* cbPrelevement;
    QComboBox* cbNumEleve;   // the eligible pupils (hand entry)
    QLineEdit* edNumEleve;   // the stored pupil of a received receivable
    QLineEdit* edDebiteurEleve;  // the chosen or stored pupil's debtor, read-only
    QPushButton* btRelances;  // "Relances et Contentieux"
    QPushButton* btOK;
    QPushButton* btAnnuler;
    QPushButton* btAide;
    // The help topic: the pending list's, or the list's by mode.
    int Aide() const;
    QPushButton* btSuivant;
    // The navigation row: first, prior, next, last.
    QWidget* dbNavigator;
    QPushButton* btPremier;
    QPushButton* btPrecedent;
    QPushButton* btSuivantNav;
    QPushButton* btDernier;

    // Closing (the close box, Escape, "Annuler") with a typed receivable not saved asks first.
    void reject() override;
    // What the user typed and has not saved (null in view).
    TAbandonSaisie* Abandon() const { return abandon_; }

  protected:
    void keyPressEvent(QKeyEvent* e) override;

  private:
    TAbandonSaisie* abandon_ = nullptr;
    // Runs `f`; a failure is logged as a warning (`texte`, a carriage return, the error) and goes on.
    template <class F>
    auto journalise(const char* texte, const char* operation, F&& f) -> decltype(f()) {
        try {
            return f();
        } catch (const std::exception& e) {
            journaliserEchec(texte, operation, e);
            throw;
        }
    }
    void journaliserEchec(const char* texte, const char* operation, const std::exception& e);
    TdmCreances& dm_;
    Mode mode_;
    int typeAppelant_;
    std::int64_t creanceId_;
    bool charge_ = true;
    std::optional<Creance> creance_;
    std::vector<CompteLiaison> comptes_;
    bool inclureSoldees_ = false;
    Parcours parcours_;
    Suivante suivante_;

    void chargerComptes(const QString& etablissementId);
    void appliquerOrigine();
    // Whether direct debit is possible here (the establishment practises it, the account carries
    // 'FRSCO'); enables the group, or clears the box, the pupil and the debtor.
    void reglesPrelevement();
    void chargerEleves();
    void eleveChoisi();
    void etatPrelevement(const Creance& c);
    bool recuEleve() const;
    std::vector<EleveLigne> eleves_;
    bool prelevementPossible_ = false;
    SaisieCreance saisie() const;
    void afficher(const Creance& c);
};

}  // namespace qor::ledrin::receivables
