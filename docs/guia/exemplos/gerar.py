#!/usr/bin/python3
# Writes the guide's sample spreadsheets (Excel 97-2003, worksheet "MERQ"): people to register
# and the amounts to pay them in a sheet. Run from this folder: python3 gerar.py (needs
# Debian's python3-xlwt). The CPFs are made up, with valid check digits.
import xlwt


def cpf(base):
    d = [int(c) for c in base]
    for n in (10, 11):
        s = sum(x * (n - i) for i, x in enumerate(d)) % 11
        d.append(0 if s < 2 else 11 - s)
    return ''.join(map(str, d))


PESSOAS = [
    ('ANA MARIA SOUZA', cpf('526018159'), '1200,00'),
    ('BRUNO LIMA COSTA', cpf('083016613'), '850,50'),
    ('CARLA DIAS PEREIRA', cpf('186091390'), '1500,00'),
]

TITULOS = ['NOME', 'CPF', 'IDENTIDADE', 'ORGAO EXP', 'DDD TEL FIXO', 'TELEFONE FIXO', 'DDD TEL CELULAR',
           'TELEFONE CELULAR', 'E-MAIL', 'BANCO', 'AGENCIA SEM DV', 'CONTA', 'DV CONTA', 'INSS', 'LOGRADOURO',
           'NUMERO', 'COMPLEMENTO', 'BAIRRO', 'CIDADE', 'UF', 'CEP']


def planilha(arquivo, titulos, linhas):
    livro = xlwt.Workbook(encoding='utf-8')
    folha = livro.add_sheet('MERQ')
    for coluna, titulo in enumerate(titulos):
        folha.write(0, coluna, titulo)
    for numero, linha in enumerate(linhas, start=1):
        for coluna, valor in enumerate(linha):
            folha.write(numero, coluna, valor)
    livro.save(arquivo)


planilha('cadastro-pessoal-exemplo.xls', TITULOS, [
    [nome, numero, 'MG%s' % numero[:7], 'SSP', '31', '33334444', '31', '999998888',
     nome.split()[0].lower() + '@exemplo.com.br', '756', '1234', '5678%d' % i, '7', '',
     'RUA DAS FLORES', str(10 + i), '', 'CENTRO', 'BELO HORIZONTE', 'MG', '30130000']
    for i, (nome, numero, _) in enumerate(PESSOAS)])
planilha('folha-exemplo.xls', ['NOME', 'CPF', 'VALOR'], [[nome, numero, valor] for nome, numero, valor in PESSOAS])
