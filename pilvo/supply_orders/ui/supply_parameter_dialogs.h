#pragma once
// The detail dialogs of the supply parameters: one per table, in creation (mode 0), modification (1)
// or view (2). Modification and view show the current row of the caller's list after the family's
// check (changed: the user is asked; deleted: told, nothing shown). OK runs the dialog's checks in
// their order, then the data module's write, which commits or rolls back by itself; a duplicate keeps
// the dialog open with the table's message, a concurrent change disables OK.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>

#include "framework/ui/numeric_edit.h"
#include "framework/ui/detail_window.h"
#include "pilvo/supply_orders/supply_orders.h"

namespace qor::pilvo::supply_orders {

// A VAT rate box takes digits and one decimal separator with at most two decimals: any other key,
// or a third decimal, is ignored as it is typed.
void FiltrerSaisieTaux(QLineEdit* taux);

// The texts of one table's dialog.
struct TTextesDetail {
    QString creation, modification, visualisation, modifiee, supprimee, existe;
};

class TfrmDetailParamAppro : public TfrmCModeleDetail {
    Q_OBJECT
  public:
    TfrmDetailParamAppro(Tdmapprovisionnement& dm, TParametre p, TTextesDetail textes, int aide, QWidget* owner);
    // Shows the dialog in the mode: 1 when the row was saved (its id in `id` for a creation), 2 when
    // cancelled or not shown (an unknown mode, a row deleted meanwhile, a "No" to the changed row).
    int Executer(int mode, const QString& texte, std::int64_t& id);
    bool ControlerEcran() override;

  protected:
    Tdmapprovisionnement& dm_;
    int mode_ = 0;
    std::int64_t id_ = -1;
    virtual void preRemplir(const QString& texte) = 0;
    // The fields from the re-read row (tqInfos).
    virtual void chargerChamps() = 0;
    // The dialog's checks in their order: the first message, empty when all pass.
    virtual QString controler() = 0;
    virtual std::int64_t enregistrer(bool creation) = 0;
    // What the log line of a save that failed unexpectedly begins with.
    virtual QString debutJournalEchec() const { return QStringLiteral("PILVO : "); }
    // Yes (6) to show the row; 2 when it is gone or the user declines its new values.
    int chargerValeurs();
    // The shown row against the stored one: 0 unchanged, 1 changed, 2 or -1 gone.
    virtual int etatCourant();
    // Remembers the row as loaded, for the save to compare (the article: from the catalogue's list).
    virtual void chargerEmpreinte();
    QString concurrence_ = QStringLiteral(
        "Les informations que vous manipulez ont été modifiées par un autre utilisateur et ne peuvent pas être "
        "sauvegardées.Veuillez annuler votre saisie et rafraîchir votre affichage");

  private:
    TParametre p_;
    TTextesDetail textes_;
};

// A dialog of one label: delivery points (30), messages (60), recipients (30).
class TfrmDetailLibelle : public TfrmDetailParamAppro {
    Q_OBJECT
  public:
    TfrmDetailLibelle(Tdmapprovisionnement& dm, TParametre p, TTextesDetail textes, int aide, int longueur, QWidget* owner);
    QLineEdit* edLibelle;

  protected:
    void preRemplir(const QString& texte) override { edLibelle->setText(texte); }
    void chargerChamps() override;
    QString controler() override { return ControlerLibelle(edLibelle->text()); }
    std::int64_t enregistrer(bool creation) override;

  private:
    TParametre p_;
};

class TfrmDetailLivraison : public TfrmDetailLibelle {
    Q_OBJECT
  public:
    TfrmDetailLivraison(Tdmapprovisionnement& dm, QWidget* owner = nullptr);
    static int ShowCreateModal(Tdmapprovisionnement& dm, int mode, const QString& texte, std::int64_t& id);
};
class TfrmDetailMessage : public TfrmDetailLibelle {
    Q_OBJECT
  public:
    TfrmDetailMessage(Tdmapprovisionnement& dm, QWidget* owner = nullptr);
    static int ShowCreateModal(Tdmapprovisionnement& dm, int mode, const QString& texte, std::int64_t& id);
};
class TfrmDetailDestinataire : public TfrmDetailLibelle {
    Q_OBJECT
  public:
    TfrmDetailDestinataire(Tdmapprovisionnement& dm, QWidget* owner = nullptr);
    static int ShowCreateModal(Tdmapprovisionnement& dm, int mode, const QString& texte, std::int64_t& id);
};

class TfrmDetailSignataire : public TfrmDetailParamAppro {
    Q_OBJECT
  public:
    TfrmDetailSignataire(Tdmapprovisionnement& dm, QWidget* owner = nullptr);
    static int ShowCreateModal(Tdmapprovisionnement& dm, int mode, const QString& texte, std::int64_t& id);
    QLineEdit *edNom, *edGrade;

  protected:
    void preRemplir(const QString& texte) override { edNom->setText(texte); }
    void chargerChamps() override;
    QString controler() override { return ControlerSignataire(edNom->text()); }
    std::int64_t enregistrer(bool creation) override;
};

class TfrmDetailCodeService : public TfrmDetailParamAppro {
    Q_OBJECT
  public:
    TfrmDetailCodeService(Tdmapprovisionnement& dm, QWidget* owner = nullptr);
    static int ShowCreateModal(Tdmapprovisionnement& dm, int mode, const QString& texte, std::int64_t& id);
    QLineEdit *edCode, *edLibelle;

  protected:
    void preRemplir(const QString& texte) override { edCode->setText(texte); }
    void chargerChamps() override;
    QString controler() override;
    std::int64_t enregistrer(bool creation) override;
};

class TfrmDetailTVA : public TfrmDetailParamAppro {
    Q_OBJECT
  public:
    TfrmDetailTVA(Tdmapprovisionnement& dm, QWidget* owner = nullptr);
    static int ShowCreateModal(Tdmapprovisionnement& dm, int mode, std::int64_t& id);
    QLineEdit* edTaux;

  protected:
    void preRemplir(const QString&) override {}
    void chargerChamps() override;
    QString controler() override { return ControlerTauxTVA(edTaux->text()); }
    std::int64_t enregistrer(bool creation) override;
};

class TfrmDetailOperation : public TfrmDetailParamAppro {
    Q_OBJECT
  public:
    TfrmDetailOperation(Tdmapprovisionnement& dm, QWidget* owner = nullptr);
    static int ShowCreateModal(Tdmapprovisionnement& dm, int mode, const QString& texte, std::int64_t& id);
    QLineEdit *edCode, *edLibelle, *edCommentaire;
    TNombreCurrency* edMontant;

  protected:
    void preRemplir(const QString& texte) override { edCode->setText(texte.left(5)); }
    void chargerChamps() override;
    QString controler() override;
    std::int64_t enregistrer(bool creation) override;
    Currency montant() const;
};

class TfrmDetailSerie : public TfrmDetailParamAppro {
    Q_OBJECT
  public:
    TfrmDetailSerie(Tdmapprovisionnement& dm, QWidget* owner = nullptr);
    static int ShowCreateModal(Tdmapprovisionnement& dm, int mode, std::int64_t& id);
    QLineEdit *edCode, *edLibelle;
    QSpinBox* seNbExemplaires;
    QCheckBox *cbEngagement, *cbDateLivraison;
    QComboBox *cbSignataire1, *cbSignataire2;
    QListWidget* lbServices;

  protected:
    void preRemplir(const QString&) override;
    void chargerChamps() override;
    QString controler() override;
    std::int64_t enregistrer(bool creation) override;

  private:
    bool engagementCharge_ = true;
    QStringList caches_;
    TLignesComboAppro services_;
    QStringList coches() const;
    void remplirSignataires();
    void selectionnerSignataire(QComboBox* combo, const QString& id);
    // The entry whose name is the combo's text (case ignored); -1 for a blank or unknown name.
    static int signataireAffiche(const QComboBox* combo);
    // Leaving a combo: the entry of its name, or the offer to create the signatory typed.
    void quitterSignataire(QComboBox* combo);
    bool quitteSignataire_ = false;
};

class TfrmDetailArticle : public TfrmDetailParamAppro {
    Q_OBJECT
  public:
    // `niveauParam`: the user's access to the supply parameters; a rate typed that does not exist is
    // created only with read-write access to them.
    TfrmDetailArticle(Tdmapprovisionnement& dm, int niveauParam, QWidget* owner = nullptr);
    static int ShowCreateModal(Tdmapprovisionnement& dm, int mode, const QString& texte, std::int64_t& id,
                               int niveauParam);
    QLineEdit *edLibelle, *edReference, *edUnite;
    TNombreCurrency* edPrix;
    QComboBox* cbTaux;

  protected:
    void preRemplir(const QString& texte) override { edLibelle->setText(texte); }
    QString debutJournalEchec() const override {
        return QStringLiteral("PILVO : Erreur à l'ajout ou à la modification d'un article : ");
    }
    void chargerChamps() override;
    QString controler() override;
    std::int64_t enregistrer(bool creation) override;
    int etatCourant() override;
    void chargerEmpreinte() override;

  private:
    int niveauParam_;
    TLignesComboAppro taux_;
    void remplirTaux();
    // Leaving the rate combo: the entry equal to its text, or (asked) a new rate.
    void quitterTaux();
    QString tauxChoisi() const;
};

}  // namespace qor::pilvo::supply_orders
