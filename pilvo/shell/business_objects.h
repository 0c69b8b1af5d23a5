#pragma once
// Pilvo's own small value classes beside the suite's business objects: a combo-box line whose key
// is text (a line may carry a non-numeric key; the suite's combo line keys by integer), and a
// supply-order article line.
#include <QString>

#include "platform/text/currency.h"

namespace qor::pilvo {

class TLigneCombo {
  public:
    const QString& ID() const { return FID; }
    void SetId(const QString& id) { FID = id; }
    const QString& Code() const { return FCode; }
    void SetCode(const QString& code) { FCode = code; }
    const QString& Libelle() const { return FLibelle; }
    void SetLibelle(const QString& libelle) { FLibelle = libelle; }
    // Display mode 0 the code, 1 the label, 2 "code - label".
    QString Texte(int mode) const {
        if (mode == 0) return FCode;
        if (mode == 1) return FLibelle;
        return FCode + QStringLiteral(" - ") + FLibelle;
    }

  private:
    QString FID, FCode, FLibelle;
};

struct TLigneArticle {
    int articleId = -1;  // -1: an article typed freely (no catalogue row, or it no longer exists)
    QString libelle;
    Currency quantite, prixUnitaire, remise, tauxTva;
    QString observation, reference, unite;
};

}  // namespace qor::pilvo
