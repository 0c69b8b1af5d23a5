#pragma once
// The supplier picker at the top of every expense document window: two linked combo boxes (code and
// name), a "Détail" button the owning window answers, and a warning picture shown when the chosen
// supplier's bank details are incomplete. TPanelFournisseurDF adds the read-only "Dématérialise"
// box. The panel reads the suppliers itself (all of them: the file is shared by the
// establishments) and never writes.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/db/statement.h"

namespace qor::pilvo::suppliers {

enum class TAcces { AccesVisu, AccesMAJ, AccesInterdit };

// What the panel knows of one supplier row, shared by his two combo items.
struct TObjInt {
    std::int64_t Id = 0;
    bool RibOK = true;
    bool Dematerialise = false;
};

class TPanelFournisseur : public QGroupBox {
    Q_OBJECT
  public:
    explicit TPanelFournisseur(QWidget* parent = nullptr);
    ~TPanelFournisseur() override;

    // Reloads both combos with every supplier; a read error leaves what was loaded so far.
    void ChargerFournisseurs();
    // Reloads both combos with the suppliers of the establishment's year-end reversal mandates this
    // liquidation may take: those it already takes and those not fully realised, neither taken by
    // another liquidation still awaiting its mandate. Same texts, same error rule.
    void ChargerFournisseursExtourne(std::int64_t liquidationId);
    // Reads again the list the panel last loaded (every supplier, or the reversal mandates' ones).
    void Recharger();
    // The establishment whose reversal mandates ChargerFournisseursExtourne reads.
    void SetEtablissementID(const QString& etablissement) { etablissementId_ = etablissement; }
    QString EtablissementID() const { return etablissementId_; }
    void SetFournisseurId(std::int64_t id);
    // -1 when no supplier is selected.
    std::int64_t GetFournisseurId() const;
    QString GetCode() const { return Code->currentText(); }
    void SetCode(const QString& code);
    QString GetRaisonSociale() const { return RaisonSociale->currentText(); }
    void SetAcces(TAcces acces);
    TAcces Acces() const { return acces_; }
    // Shows the bank details after the names from the next fill on.
    void SetRIBVisible(bool visible) { ribVisible_ = visible; }
    void SetFocus() { Code->setFocus(); }
    // The name combo's change handling (owning windows call it to reset the panel).
    void RaisonSocialeChange();
    void CodeExit();
    void RaisonSocialeExit();

    QLabel* stCode;
    QComboBox* Code;
    QLabel* stRaisonSociale;
    QComboBox* RaisonSociale;
    QLabel* RIBOK;
    QPushButton* Detail;

  signals:
    void btDetailClick();
    void unknownRaisonSociale();
    void fournisseurChange();

  protected:
    virtual void Synchroniser(const QString& nom);
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool dematerialise_ = false;
    const TObjInt* courant() const;

  private:
    void codeChange(const QString& texte);
    void detailClick();
    void vider();
    void charger(const QString& sql, const db::NamedValues& valeurs);
    QString colonnes() const;
    std::vector<std::unique_ptr<TObjInt>> objets_;
    TAcces acces_ = TAcces::AccesMAJ;
    bool ribVisible_ = false;
    bool dansChangement_ = false;
    QString etablissementId_;
    // The liquidation of the last reversal load; unset when every supplier was loaded last.
    std::optional<std::int64_t> liquidationExtourne_;
};

class TPanelFournisseurDF : public TPanelFournisseur {
    Q_OBJECT
  public:
    explicit TPanelFournisseurDF(QWidget* parent = nullptr);
    bool GetDematerialise() const { return chkBDematerialisation->isChecked(); }
    QCheckBox* chkBDematerialisation;

  protected:
    void Synchroniser(const QString& nom) override;
};

}  // namespace qor::pilvo::suppliers
