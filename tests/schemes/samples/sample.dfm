object MainForm: TMainForm
  Left = 192
  Top = 107
  Caption = 'Main '#39'window'#39
  ClientHeight = 480
  Color = clBtnFace
  Font.Height = -11
  Font.Style = [fsBold]
  OldCreateOrder = False
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object Panel1: TPanel
    Align = alTop
    TabOrder = 0
    object OKButton: TButton
      Caption = '&OK'
      Default = True
      OnClick = OKButtonClick
    end
  end
  object Memo1: TMemo
    Lines.Strings = (
      'first line'
      'second line')
    ScrollBars = ssVertical
  end
  object ListView1: TListView
    Columns = <
      item
        Caption = 'Name'
        Width = 120
      end
      item
        Caption = 'Size'
      end>
  end
  object Image1: TImage
    Picture.Data = {
      0A544A504547496D616765FF00
      00FFD8FFE000104A4649460001}
  end
  inherited Footer: TFooter
    Height = 2.5E1
  end
end
