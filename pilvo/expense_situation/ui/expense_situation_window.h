#pragma once
// The committed-expense situation dialog: the user chooses how the situation is presented (by
// service, budget line, domain or activity), which elements it covers and the detail it shows, then
// prints it (the recapitulation follows on the same printer when the whole situation was printed
// from its preview) or extracts it to an XML or dBase file.
#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "pilvo/expense_situation/expense_situation.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qor::pilvo::expense_situation {

// The file and format an extraction writes (format 0 dBase, 1 XML); false when the user cancelled.
using ChoixFichierExtraction = std::function<bool(QString& fichier, int& format)>;

class TfrmSituationDepensesEngagees : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmSituationDepensesEngagees(QWidget* parent = nullptr);
    ~TfrmSituationDepensesEngagees() override;

    // The checks made before the dialog shows: each question answered No stops (the remaining
    // flags are still read, the footnotes follow them). False when the user stopped.
    bool ControlesOuverture();
    const DocumentsEnAttente& Attente() const { return attente_; }
    TdmSituationDepenses& Module() { return *dm_; }

    Presentation PresentationCourante() const;
    Selection SelectionCourante() const;
    OptionsSituation Options() const;
    const std::vector<ElementSituation>& Elements() const { return elements_; }
    void RemplitcbLequel();

    void Editer();
    void Extraire();
    void SetChoixFichier(ChoixFichierExtraction choix) { choixFichier_ = std::move(choix); }

    // The controls, by their names.
    QGroupBox* rgChapGest;
    QGroupBox* rgCodeGestion;
    QGroupBox* rgSelect;
    QComboBox* cbLequel;
    QLineEdit* EdCoGest;
    QCheckBox* ChbSautPage;
    QCheckBox* chbAvecComptes;
    QCheckBox* chbCompteUniquement;
    QCheckBox* chbDomaine;
    QCheckBox* chbActivite;
    QPushButton* btEditer;
    QPushButton* btExtraire;
    QRadioButton* presentation(Presentation p) const;
    QRadioButton* selection(Selection s) const;

  private:
    std::unique_ptr<TdmSituationDepenses> dm_;
    DocumentsEnAttente attente_;
    std::vector<ElementSituation> elements_;
    int element_ = -1;  // the element list's selected line
    QButtonGroup* presentations_;
    QButtonGroup* selections_;
    ChoixFichierExtraction choixFichier_;

    void presentationChangee();
    void selectionChangee();
    void boutons(bool actifs);
    void elementTape(const QString& texte);
    void elementQuitte();
    // The situation of the options, with the warnings of an empty one; nullopt to stop.
    std::optional<Situation> construire(const OptionsSituation& o, bool impression);
    void imprimer(const Situation& situation, const std::optional<Situation>& recapitulatif);
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Runs the opening checks, shows the dialog modally and frees it; the modal result, or the cancel
// result when the user stopped at a check.
int AfficherSituationDepensesEngagees(QWidget* parent = nullptr);

}  // namespace qor::pilvo::expense_situation
