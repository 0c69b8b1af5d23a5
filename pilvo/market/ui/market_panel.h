#pragma once
// The small panel of every expense document window: the "Marché" box (the document is a market
// purchase) and "Détail ..." that opens the split, enabled exactly while the box is ticked. It also
// answers whether the document's account may carry a split at all.
#include <QCheckBox>
#include <QFrame>
#include <QPushButton>
#include <cstdint>

namespace qor::pilvo::market {

class TPanelMarche : public QFrame {
    Q_OBJECT
  public:
    // AVisu: box locked, Détail follows it; AMAJ: box free; ANone: box unticked and locked, no Détail.
    enum TAccesMarche { AVisu, AMAJ, ANone };

    explicit TPanelMarche(QWidget* parent = nullptr);

    bool GetIsMarche() const { return cbMarche->isChecked(); }
    // A different state runs the box's click handling (Détail, OnIsMarcheChange).
    void SetIsMarche(bool marche);
    TAccesMarche Acces() const { return acces_; }
    void SetAcces(TAccesMarche acces);

    // May a document on this account (COMPTES.COMPTE_ID), or this reference account, carry a split;
    // -1 unticks the box and answers false.
    bool CompteAutorise(std::int64_t compteId);
    bool CompteReferenceAutorise(std::int64_t compteReferenceId);

    QCheckBox* cbMarche;
    QPushButton* Detail;

  signals:
    void OnbtDetailClick();
    void OnIsMarcheChange();

  protected:
    virtual void DoBtDetailClick() { emit OnbtDetailClick(); }
    virtual void DoIsMarcheChange() { emit OnIsMarcheChange(); }
    void resizeEvent(QResizeEvent* event) override;

  private:
    TAccesMarche acces_ = AMAJ;
    void cbMarcheClick();
    int finBoite() const;  // where the button may start: past the box and a small gap
};

}  // namespace qor::pilvo::market
