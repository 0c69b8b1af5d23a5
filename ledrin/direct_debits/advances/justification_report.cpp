#include "ledrin/direct_debits/advances/justification_report.h"

#include "framework/tools.h"
#include "platform/report/data_source.h"

namespace qor::ledrin::direct_debits::advances {

using report::Band;
using report::BandKind;

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

std::unique_ptr<report::Report> nouveau(const QString& apercu, const QString& document,
                                        std::unique_ptr<report::TableDataSource> source) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(apercu);
    r->setDocumentName(document);
    r->setDataSource(std::move(source));
    return r;
}

}  // namespace

std::unique_ptr<report::Report> CreerRecapitulatif(const TEntetePage& entete, const EtablissementJustification& etab,
                                                   const Justification& j) {
    auto source = std::make_unique<report::TableDataSource>(QStringList{QStringLiteral("LIBELLE"), QStringLiteral("MONTANT")});
    const std::pair<const char*, Currency> lignes[] = {
        {"Total des avances des exercices antérieurs", j.soldeExAnt},
        {"+ Total des prélèvements d'avance", j.prelevement},
        {"-  Total des encaissements sur avance", j.encaissement},
        {"-  Total des remboursements d'avance", j.remboursement},
        {"=  Solde des avances", j.Solde()},
    };
    for (const auto& [libelle, m] : lignes) source->addRow({L(libelle), MontantToStr(m)});
    auto r = nouveau(L("Aperçu avant impression du solde du compte d'avance"), QStringLiteral("Recap solde cpte avance"),
                     std::move(source));
    Band& h = AjouterEntetePage(*r, entete, L("RECAPITULATIF DE L'AIDE A LA JUSTIFICATION DU SOLDE DU COMPTE D'AVANCE"));
    h.addText(QStringLiteral("Etablissement ") + etab.code + QStringLiteral(" - ") + etab.patronyme, QRectF(0, 32, 150, 5));
    h.addText(L("Compte d'avance ") + etab.compteNumero, QRectF(0, 37, 150, 5));
    h.setHeight(46);
    Band& d = r->addBand(BandKind::Detail);
    d.addField(QStringLiteral("LIBELLE"), QRectF(10, 0, 110, 6));
    d.addField(QStringLiteral("MONTANT"), QRectF(120, 0, 40, 6)).setAlignment(Qt::AlignRight);
    d.setHeight(7);
    if (j.NoteRecapitulatif()) {
        Band& s = r->addBand(BandKind::Summary);
        s.addText(L("Des modifications manuelles des opérations des débiteurs ou des rejets ou annulations de rejets n'ayant pu "
                    "être traités "),
                  QRectF(0, 6, 190, 4));
        s.addText(L("automatiquement peuvent entraîner une différence entre le total de cette liste et celui de la liste des "
                    "avances."),
                  QRectF(0, 10, 190, 4));
        s.setHeight(16);
    }
    return r;
}

std::unique_ptr<report::Report> CreerListeAvances(const TEntetePage& entete, const EtablissementJustification& etab,
                                                  const Justification& j, int decimales) {
    auto source = std::make_unique<report::TableDataSource>(QStringList{QStringLiteral("DEBITEUR"), QStringLiteral("MONTANT")});
    Currency total;
    for (const LigneJustification& l : j.listeAvance) {
        source->addRow({l.Debiteur(), MontantToStr(l.montant)});
        total += l.montant;
    }
    auto r = nouveau(L("Aperçu avant impression des débiteurs ayant une avance dans l'établissement"),
                     QStringLiteral("Avances des debiteurs"), std::move(source));
    Band& h = AjouterEntetePage(*r, entete, L(" AVANCES DE L'ETABLISSEMENT ") + etab.code);
    h.addText(L("Débiteur"), QRectF(0, 34, 120, 5)).setBold(true);
    h.addText(QStringLiteral("Montant"), QRectF(120, 34, 40, 5)).setBold(true);
    h.setHeight(40);
    Band& d = r->addBand(BandKind::Detail);
    d.addField(QStringLiteral("DEBITEUR"), QRectF(0, 0, 120, 5));
    d.addField(QStringLiteral("MONTANT"), QRectF(120, 0, 40, 5)).setAlignment(Qt::AlignRight);
    d.setHeight(5);
    Band& s = r->addBand(BandKind::Summary);
    s.addText(QStringLiteral("Total"), QRectF(0, 2, 120, 5)).setBold(true);
    s.addText(MontantToStr(total), QRectF(120, 2, 40, 5)).setAlignment(Qt::AlignRight);
    s.setHeight(9);
    if (j.NoteAvances(decimales)) {
        s.addText(L("Des modifications manuelles des opérations de débiteurs peuvent entraîner une différence"), QRectF(0, 10, 190, 4));
        s.addText(L("entre le total de cette liste et celui du récapitulatif."), QRectF(0, 14, 190, 4));
        s.setHeight(20);
    }
    return r;
}

}  // namespace qor::ledrin::direct_debits::advances
