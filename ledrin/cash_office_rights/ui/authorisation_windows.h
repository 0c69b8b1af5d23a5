#pragma once
#include <QTreeWidget>
// The cash-office authorisations of the current establishment (TfrmVisuHabilitation) and the detail
// window that creates, modifies, shows or deletes one (TfrmDetailHabilitation). The detail window
// checks the entry for comfort (the OK button's rules) and hands the authorisation to the data
// module's save, which checks again what guards the write; a save refused because another
// workstation changed the authorisation leaves only "Annuler". No SQL.
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <functional>
#include <memory>

#include "framework/ui/list_window.h"
#include "framework/ui/numeric_edit.h"
#include "ledrin/cash_office_rights/authorisations.h"
#include "ledrin/cash_office_rights/nature_checks.h"

namespace qor::report {
class Report;
}

namespace qor::ledrin::cash_office_rights {

// A list of lines in columns, the first column carrying the line's object (its index in the
// authorisation's list, Qt::UserRole); read by line as the detail window and its tests read it.
class ListeColonnes : public QTreeWidget {
  public:
    ListeColonnes(const QStringList& colonnes, QWidget* parent);
    int count() const { return topLevelItemCount(); }
    QTreeWidgetItem* item(int ligne) const { return topLevelItem(ligne); }
    void setCurrentRow(int ligne) { setCurrentItem(topLevelItem(ligne)); }
    // A line of `valeurs` carrying `objet`.
    void Ajouter(const QStringList& valeurs, int objet);
    // The object of the current line; -1 when none is chosen.
    int ObjetCourant() const;
};

class TfrmDetailHabilitation : public QDialog {
    Q_OBJECT
  public:
    // `habilitation` belongs to the caller (loaded for modes 1 to 3; the new id is in it after a
    // creation). `Pret()` is false when the authorisation could not be read.
    TfrmDetailHabilitation(TdmVisuHabilitation& dm, THabilVavuv& habilitation, int mode, const SessionContext& contexte,
                           QWidget* parent = nullptr);
    // Creates the window, shows it modally; the modal result (Rejected at once when it could not load).
    static int ShowCreateModal(TdmVisuHabilitation& dm, THabilVavuv& habilitation, int mode,
                               const SessionContext& contexte, QWidget* parent = nullptr);
    bool Pret() const { return pret_; }
    // The OK button: the checks, then the save; true when saved (the window is then accepted).
    bool btOKClick();
    // The entry as the checks read it.
    SaisieHabilitation Saisie() const;

    // "Etablissement": chosen in creation (the lists follow it), fixed once the authorisation exists.
    QComboBox* cbEtab;
    QComboBox* cbRegisseur;
    QLineEdit *edGrade, *edRegSupl, *edObjet, *edCauGen, *edIndGen;
    QRadioButton *rbRecettes, *rbAvances, *rbMixte, *rbPermanente, *rbTemporaire;
    QDateEdit *dtpDateDebut, *dtpDateFin;
    QTabWidget* pcHabilitation;
    TNombreCurrency *edMontMoyMensRec, *edEncaisseMax, *edFondsMax, *edMontMoyMensDep, *edMontAvance;
    QSpinBox *sePerJustifRE, *sePerJustifAV;
    QPushButton *btOK, *btAnnuler;
    // Each side's two accounts (authorisation and follow-up) and the advances' authorised service.
    QComboBox *cbCptRecHabil, *cbCptRecSuivi, *cbCptAvHabil, *cbCptAvSuivi, *cbService;
    // The usable means of payment and natures of each side, each list with its four actions (the
    // dialogs in their add, modify, delete and view modes).
    struct Actions {
        QPushButton *ajouter, *modifier, *supprimer, *visualiser;
    };
    ListeColonnes *lvMoyRegRec, *lvMoyRegAv, *lvNatRec, *lvNatDep;
    Actions actMoyRec, actMoyAv, actNatRec, actNatDep;
    QPushButton *btAjoutNatRec, *btAjoutNatDep;
    void AfficherNatures();
    void AfficherMoyensReglement();
    // Leaving the service combo: abroad, a "6..." service keeps only the expense natures of its accounts.
    void cbServiceExit();
    // A temporary authorisation ended before the working date, opened for modification: only its end
    // date, its type and the viewing of its lists are open, until the end is moved past the working date.
    bool VerrouExpire() const { return verrouExpire_; }

  private:
    TdmVisuHabilitation& dm_;
    THabilVavuv& h_;
    int mode_;
    QString typeCharge_;  // the type the authorisation was shown with
    SessionContext ctx_;
    bool pret_ = true;
    bool verrouExpire_ = false;
    void verrouiller(bool verrou);
    std::vector<CompteRegie> comptes_;
    TServices services_;
    QString type() const;
    void chargerListes();
    // A change of "Etablissement": the authorisation takes it, its lists start again empty.
    void etablissementChoisi();
    void choisirCompte(QComboBox* combo, const QString& id);
    QString idCompte(const QComboBox* combo) const;
    QString serviceId() const;
    void ouvrirMoyen(bool recettes, int mode);
    void ouvrirNature(GenreNature genre, int mode);
    void etatActions();
    void afficher();
    void ecranVersHabilitation();
    void calculer();
    // Brings the amount's tab forward and says that its monthly receipts or its advance is wrong.
    void montantIncorrect(QLineEdit* e);
};

class TfrmVisuHabilitation : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuHabilitation(QWidget* parent = nullptr);
    ~TfrmVisuHabilitation() override;
    static TfrmVisuHabilitation* ShowCreate(const QString& caption, TFormMode mode);
    void RefreshData() override;
    TdmVisuHabilitation& Module() { return *dm_; }
    // The establishment chosen in "&Sélectionner" (the type is chosen in the box below it).
    QString Etablissement() const;
    // "Muter...": the change of régisseur of a transferred authorisation.
    QAction* ActionMuter;
    void ActionMuterExecute();
    // "Imprimer...": the sheet of the current authorisation, previewed (a test puts its own preview).
    void Print() override;
    std::function<void(report::Report&)> apercuFiche;

  protected:
    void Add() override;
    void Modify() override;
    void View() override;
    void Delete() override;
    void dsGrilleVisuDataChange() override;

  private:
    std::unique_ptr<TdmVisuHabilitation> dm_;
    TChap2Art4_Vs bareme_;
    bool chargement_ = false;
    void ouvrir(int mode);
};

// "Saisie d'une mutation" (TfrmDetailMutation): the outgoing régisseur, the handover date, the new
// régisseur chosen or typed and his grade; OK records the change (229 disables it).
class TfrmDetailMutation : public QDialog {
    Q_OBJECT
  public:
    TfrmDetailMutation(TdmVisuHabilitation& dm, THabilVavuv& habilitation, const SessionContext& contexte,
                       QWidget* parent = nullptr);
    bool btOKClick();
    QLineEdit *edEtablissement, *edObjet, *edType;
    QLineEdit* edOldNom;
    QDateEdit* dtpDateMutation;
    QComboBox* cbNewNom;
    QLineEdit* edNewGrade;
    QPushButton *btOK, *btAnnuler, *btAide;

  private:
    TdmVisuHabilitation& dm_;
    THabilVavuv& h_;
    TRegisseurs candidats_;
};

// The closing of the authorisations (TfrmVisuCloture): the transferred open ones and the closed ones
// not validated; "Modifier..." enters the closing date, "Valider..." validates the closing.
class TfrmVisuCloture : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuCloture(QWidget* parent = nullptr);
    ~TfrmVisuCloture() override;
    static TfrmVisuCloture* ShowCreate(const QString& caption, TFormMode mode);
    void RefreshData() override;
    // The closing date of the current row (after the confirmation of its type); the outcome.
    Enregistrement Cloturer(QDate date);
    Enregistrement Valider();
    QAction* ActionValiderCloture;

  protected:
    void Modify() override;
    void dsGrilleVisuDataChange() override;

  private:
    std::unique_ptr<TdmVisuHabilitation> dm_;
    bool chargement_ = false;
    bool charger(THabilVavuv& h);
};

void RegisterAuthorisationWindows();

}  // namespace qor::ledrin::cash_office_rights
