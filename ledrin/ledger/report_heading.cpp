#include "ledrin/ledger/report_heading.h"

#include <QStringList>

#include "framework/establishments.h"
#include "framework/globals.h"

namespace qor {

using report::Band;
using report::BandKind;

TEnteteGrandLivre TEnteteGrandLivre::Courant() {
    TEnteteGrandLivre e;
    e.annee = AnneeExercice;
    e.dateTravail = DateTravail;
    if (EtablissementCourant) {
        e.academie = EtablissementCourant->LIB_ACADEMIE.trimmed();
        e.etablissement = QStringList{EtablissementCourant->ETABLISSEMENT_ID, EtablissementCourant->PATRONYME.trimmed(),
                                      EtablissementCourant->VILLE.trimmed()}
                              .join(QLatin1Char(' '))
                              .simplified();
    }
    return e;
}

QString MasqueMontantEdition() {
    return MasqueMontant.isEmpty() ? QStringLiteral("0,.00") : MasqueMontant;
}

Band& AjouterEnteteGrandLivre(report::Report& r, const TEnteteGrandLivre& entete, const QString& titre,
                              const QString& exercice) {
    Band& b = r.addBand(BandKind::PageHeader);
    b.setHeight(24);
    b.addText(QStringLiteral("Académie : ") + entete.academie, QRectF(0, 0, 95, 4.5));
    auto& annee = b.addText(exercice + QString::number(entete.annee), QRectF(95, 0, 95, 4.5));
    annee.setAlignment(Qt::AlignRight | Qt::AlignTop);
    b.addText(QStringLiteral("ETABLISSEMENT :"), QRectF(0, 5, 28, 4.5));
    b.addText(entete.etablissement, QRectF(28, 5, 120, 4.5));
    auto& page = b.addSystem(report::SystemValue::PageNumber, QRectF(150, 5, 40, 4.5));
    page.setPrefix(QStringLiteral("Page n°"));
    page.setAlignment(Qt::AlignRight | Qt::AlignTop);
    auto& le = b.addText(QStringLiteral("Le ") + entete.dateTravail.toString(QStringLiteral("dd/MM/yyyy")),
                         QRectF(150, 10, 40, 4.5));
    le.setAlignment(Qt::AlignRight | Qt::AlignTop);
    auto& t = b.addText(titre, QRectF(0, 15, 190, 6));
    t.setBold(true);
    t.setPointSize(11);
    t.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return b;
}

}  // namespace qor
