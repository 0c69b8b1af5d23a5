#!/usr/bin/env python3
# Writes the demonstration's waiting authorisation set: the receipts authorisation n° 1 of COLLEGE
# BALZAC (0750002B) for M. FABRE, as the general-accounting program sends it (dBase IV tables, the
# sender's field layout), zipped under its standard name: the receipts account, means and natures
# are those general accounting holds for it (db/demo/91_rollover_rows.sql and the families' fees
# nature of db/demo/92_college_cash_office_receivables.sql). Run from this folder; the zip is committed.
import datetime, struct, zipfile, io

def dbf(fields, rows):
    # fields: (name, type, width, decimals); rows: dicts of name -> value (str, int, Decimal text, date, bool)
    n = len(rows)
    header_len = 32 + 32 * len(fields) + 1
    rec_len = 1 + sum(f[2] for f in fields)
    today = datetime.date(2018, 6, 1)
    out = bytearray(struct.pack('<BBBBIHH20x', 0x03, today.year - 1900, today.month, today.day, n, header_len, rec_len))
    for name, typ, width, dec in fields:
        out += struct.pack('<11sc4xBB14x', name.encode('ascii'), typ.encode('ascii'), width, dec)
    out += b'\r'
    for row in rows:
        out += b' '
        for name, typ, width, dec in fields:
            v = row.get(name)
            if v is None:
                cell = b' ' * width
            elif typ == 'C':
                cell = str(v).encode('cp1252')[:width].ljust(width)
            elif typ == 'N':
                text = ('%.*f' % (dec, float(v))) if dec else str(int(v))
                cell = text.encode('ascii').rjust(width)
            elif typ == 'D':
                cell = v.strftime('%Y%m%d').encode('ascii')
            elif typ == 'L':
                cell = b'T' if v else b'F'
            out += cell
    out += b'\x1a'
    return bytes(out)

C = lambda n, w: (n, 'C', w, 0)
N = lambda n, w, d=0: (n, 'N', w, d)
D = lambda n: (n, 'D', 8, 0)
L = lambda n: (n, 'L', 1, 0)

files = {}
files['QOR2930.dbf'] = dbf([C('zrtaglaca', 36), D('zrtanex'), C('zrtagnum', 8), C('zrtagtyp', 2), C('zrtetsvil', 30),
                            C('zrtetsnom', 30), C('zrtccprib', 30), C('zrttresrib', 30), C('zrtagnom', 30), C('zrtagvil', 30),
                            C('sepa', 1), C('bic', 11), C('iban', 34)],
                           [dict(zrtaglaca='PARIS', zrtanex=datetime.date(2018, 1, 1), zrtagnum='0750001A', zrtagtyp='R2',
                                 zrtetsvil='PARIS', zrtetsnom='COLLEGE BALZAC', zrtccprib='20041 01005 0500013M026 06',
                                 zrttresrib='10071 75000 00001005001 15', zrtagnom='LYCEE CONDORCET', zrtagvil='PARIS',
                                 sepa='O', bic='TRPUFRP1', iban='FR7610071750000000100500115')])
files['ETSREGIE.dbf'] = dbf([C('etsnum', 8), N('regnum', 3), N('duree', 3), D('ddebreg'), D('dfinreg'), C('objet1', 30),
                             C('objet2', 30), C('regisseur', 30), C('gradreg', 30), C('suppleant', 30), C('c545', 10),
                             N('encaisse', 19, 3), N('maxfond', 19, 3), N('moisrec', 19, 3), N('perrec', 2), C('c543', 10),
                             N('moisdep', 19, 3), N('avance', 19, 3), N('perdep', 2), C('servnum', 6), C('depotrib', 30),
                             C('depottype', 1), N('depotmax', 19, 3), N('indemnite', 19, 3), N('caution', 19, 3),
                             C('cl5ccp', 7), N('nbccp', 3), C('cl5tres', 7), N('nbtres', 3), C('cl5cart', 7), N('nbcart', 3),
                             C('cl5depot', 7), N('nbdepot', 3), D('etsdhab'), L('etsutirec'), L('etstr'), D('etsdmut'),
                             C('agmetro', 1), L('etsclot'), C('sepa', 1)],
                            [dict(etsnum='0750002B', regnum=1, duree=365, objet1='Cantine et voyages', regisseur='M. FABRE',
                                  gradreg='Adjoint gestionnaire', suppleant='MME PETIT', c545='54210', encaisse='1500',
                                  maxfond='100', moisrec='2500', perrec=30, moisdep='0', avance='0', perdep=0, depotmax='0',
                                  indemnite='110', caution='300', cl5ccp='CHQ', nbccp=15, etsdhab=datetime.date(2018, 1, 15),
                                  etsutirec=True, etstr=True, agmetro='M', sepa='O')])
files['FCL5.dbf'] = dbf([C('etsnum', 8), N('regnum', 3), C('ncmpte', 10), C('c5code', 7), C('c5lib', 15), L('c5uti'),
                         L('c5trans'), C('c5reg', 1), C('c5ncmpte', 10), C('depotrib', 30), C('depottype', 1), C('sepa', 1),
                         C('bic', 11), C('iban', 34)],
                        [dict(etsnum='0750002B', regnum=1, ncmpte='5311', c5code='NUM', c5lib='Numéraire', c5uti=True,
                              c5trans=True, c5reg='R', c5ncmpte='531'),
                         dict(etsnum='0750002B', regnum=1, ncmpte='5112', c5code='CHQ', c5lib='Chèques', c5uti=True,
                              c5trans=True, c5reg='R', c5ncmpte='5112')])
files['FCL4REC.dbf'] = dbf([C('etsnum', 8), N('regnum', 3), C('ncmpte', 10), C('c4code', 7), C('c4lib', 30), L('c4uti'),
                            L('c4trans')],
                           [dict(etsnum='0750002B', regnum=1, ncmpte='7061', c4code='CANTINE', c4lib='Repas de la cantine', c4uti=True),
                            dict(etsnum='0750002B', regnum=1, ncmpte='7067', c4code='SORTIES', c4lib='Participations aux sorties',
                                 c4uti=True),
                            dict(etsnum='0750002B', regnum=1, ncmpte='4111', c4code='FRSCOL', c4lib='Frais scolaires', c4uti=True)])
files['FBQE.dbf'] = dbf([C('bqnum', 5), C('bqlib', 30), N('bqlieu', 1), L('bqtrans')],
                        [dict(bqnum='30004', bqlib='BNP PARIBAS', bqlieu=1, bqtrans=False),
                         dict(bqnum='20041', bqlib='LA BANQUE POSTALE', bqlieu=1, bqtrans=False)])
files['FVBQE.dbf'] = dbf([C('vnum', 5), C('vlib', 30), L('vtrans')], [dict(vnum='75056', vlib='PARIS', vtrans=False)])

with zipfile.ZipFile('HABILREG_0750002B_R1_18.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    for name in ['QOR2930.dbf', 'ETSREGIE.dbf', 'FCL5.dbf', 'FBQE.dbf', 'FVBQE.dbf', 'FCL4REC.dbf']:
        info = zipfile.ZipInfo(name, date_time=(2018, 6, 1, 10, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        z.writestr(info, files[name])
