#pragma once
// The list windows of the establishment's reference lists, on the list template: domains, activities,
// reference services and purchase procedures, with their entry functions (the dialog of one element,
// and its creation on the fly that other windows call). Each holds the shared TdmReferences while
// open; every write runs in one of its transactions; the list comes back to the row it showed.
#include <QAction>
#include <QMenuBar>
#include <cstdint>
#include <memory>

#include "framework/ui/list_window.h"
#include "pilvo/references/reference_checks.h"
#include "framework/report_heading.h"
#include "pilvo/references/references.h"

namespace qor::pilvo::references {

// Shows the dialog until it closes without a failed check; on OK the trimmed code and label come
// back. Returns the modal result.
int SaisirDomaine(TdmReferences& dm, ModeSaisie mode, std::int64_t id, QString& code, QString& libelle);
int SaisirActivite(TdmReferences& dm, ModeSaisie mode, std::int64_t id, bool subdivision, QString& libelle,
                   QString& code);
int SaisirService(TdmReferences& dm, ModeSaisie mode, std::int64_t id, QString& code, QString& libelle,
                  QString& type);
int SaisirProcAchat(TdmReferences& dm, ModeSaisie mode, bool verrouille, QString& libelle, QString& code);

// The base of the four lists: the shared module, the row to find again, the common protocol.
class TfrmVisuReference : public TfrmModeleVisu {
    Q_OBJECT
  public:
    TdmReferences& Module() const { return *dm_; }
    std::int64_t IdARetrouver() const { return idARetrouver_; }
    // Re-reads the list, sets the actions and comes back to the kept row.
    void Rafraichir();
    void RefreshData() override;

    QMenuBar* MenuBar;

  protected:
    // `bulle`: the hint of the window's own menu (its status-bar text), none when empty.
    TfrmVisuReference(QWidget* parent, const QString& nomObjet, const QString& menu, int aide,
                      const QString& bulle = {});
    ~TfrmVisuReference() override;

    virtual db::Query& liste() const = 0;
    virtual QString colonneId() const = 0;
    virtual QString colonneCode() const { return QStringLiteral("CODE"); }
    virtual void ouvrir() = 0;
    virtual void presenterColonnes() = 0;
    virtual void majActions() = 0;

    void dsGrilleVisuDataChange() override;
    void showEvent(QShowEvent* e) override;

    bool vide() const;
    std::int64_t idCourant() const;
    QString texteCourant(const QString& colonne) const;
    // Shows the columns named, with their titles and widths (in characters; 0: free); hides the others.
    void colonnes(const std::vector<std::tuple<QString, QString, int>>& visibles);
    // Deletes the current row inside a transaction after the question; the refusal's message when it
    // is used (or the base refuses). The list comes to the next row (the previous one after the last).
    void supprimer(const QString& question, const QString& refus, const std::function<void()>& ecrire);
    // Runs `creer` in a transaction and comes back to the new row; the base's refusal of the code
    // shows `existe`.
    void creer(const std::function<std::int64_t()>& creer, const QString& existe);

    std::shared_ptr<TdmReferences> dm_;
    std::int64_t idARetrouver_ = -1;
    int aide_ = 0;

  private:
    void atteindre(const QString& texte);
};

class TfrmVisuDomaines : public TfrmVisuReference {
    Q_OBJECT
  public:
    explicit TfrmVisuDomaines(QWidget* parent = nullptr);
    // Asks and inserts a new domain (the values given are proposed): true when created. Called inside
    // the caller's open transaction it joins it, for the caller to commit or roll back; a code the
    // base refuses is told and leaves that transaction as it was.
    static bool CreerDomaine(TdmReferences& dm, QString& code, QString& libelle, std::int64_t& id);
    void VisuModif(ModeSaisie mode);

  protected:
    db::Query& liste() const override { return dm_->QueryDomaines; }
    QString colonneId() const override { return QStringLiteral("DOMAINE_ID"); }
    void ouvrir() override { dm_->OuvrirDomaines(); }
    void presenterColonnes() override;
    void majActions() override;
    void Add() override;
    void Delete() override;
    void Modify() override { VisuModif(ModeSaisie::Modification); }
    void View() override { VisuModif(ModeSaisie::Visualisation); }
    void Print() override;
};

class TfrmVisuActivites : public TfrmVisuReference {
    Q_OBJECT
  public:
    explicit TfrmVisuActivites(QWidget* parent = nullptr);
    // Both join a caller's open transaction as CreerDomaine does.
    static bool CreerActivite(TdmReferences& dm, QString& code, QString& libelle, std::int64_t& id);
    // `code`: in the activity subdivided, out the new code.
    static bool SubdiviserActivite(TdmReferences& dm, QString& code, QString& libelle, std::int64_t& id,
                                   const QString& utilisation);
    void VisuModif(ModeSaisie mode);
    void Subdiviser();

    QAction* ActionSubdiviser;

  protected:
    db::Query& liste() const override { return dm_->QueryActivites; }
    QString colonneId() const override { return QStringLiteral("ACTIVITE_ID"); }
    void ouvrir() override { dm_->OuvrirActivites(cbSelection->currentIndex()); }
    void presenterColonnes() override;
    void majActions() override;
    void Add() override;
    void Delete() override;
    void Modify() override { VisuModif(ModeSaisie::Modification); }
    void View() override { VisuModif(ModeSaisie::Visualisation); }
    void Print() override;
};

class TfrmVisuServices : public TfrmVisuReference {
    Q_OBJECT
  public:
    explicit TfrmVisuServices(QWidget* parent = nullptr);
    void VisuModif(ModeSaisie mode);

  protected:
    db::Query& liste() const override { return dm_->QueryServicesRef; }
    QString colonneId() const override { return QStringLiteral("SERVICE_REFERENCE_ID"); }
    void ouvrir() override { dm_->OuvrirServicesRef(cbSelection->currentIndex()); }
    void presenterColonnes() override;
    void majActions() override;
    void Add() override;
    void Delete() override;
    void Modify() override { VisuModif(ModeSaisie::Modification); }
    void View() override { VisuModif(ModeSaisie::Visualisation); }
    void Print() override;
};

class TfrmVisuProcAchat : public TfrmVisuReference {
    Q_OBJECT
  public:
    explicit TfrmVisuProcAchat(QWidget* parent = nullptr);
    static bool CreerProcAchat(TdmReferences& dm, QString& code, QString& libelle, std::int64_t& id);
    void VisuModif(ModeSaisie mode);

  protected:
    db::Query& liste() const override { return dm_->QueryProcAchat; }
    QString colonneId() const override { return QStringLiteral("PROCEDURE_ACHAT_ID"); }
    QString colonneCode() const override { return QStringLiteral("LIBELLE_ABREGE"); }
    void ouvrir() override { dm_->OuvrirProcAchats(); }
    void presenterColonnes() override;
    void majActions() override;
    void Add() override;
    void Delete() override;
    void Modify() override { VisuModif(ModeSaisie::Modification); }
    void View() override { VisuModif(ModeSaisie::Visualisation); }
    void Print() override;
};

// The page header of the prints of the current establishment and year.
TEntetePage EntetePrint(TdmReferences& dm);

}  // namespace qor::pilvo::references
