unit Shapes;

{$mode objfpc}{$H+}

interface

uses
  SysUtils, Classes;

type
  TShapeKind = (skCircle, skSquare);
  TForward = class;
  TPoint2 = packed record
    X, Y: Double;
  end;
  TShape = class(TObject)
  private
    FName: string;
  public
    constructor Create(const AName: string);
    class function Kind: TShapeKind; virtual;
    property Name: string read FName write FName;
  end;
  TForward = class(TShape);

implementation

{ A brace comment
  over two lines
  and a third }
(* An old-style comment *)

constructor TShape.Create(const AName: string);
var
  I: Integer;
begin
  inherited Create;
  FName := AName + ' it''s' + #13#10 + #$41;
  for I := 0 to $FF do
  begin
    if I mod 2 = 0 then Continue;
  end;
  case I of
    1: Writeln('one');
  else
    Writeln(1.5e3);
  end;
  try
    repeat
      Dec(I);
    until I <= 0;
  finally
    FreeAndNil(Self); // done
  end;
end;

class function TShape.Kind: TShapeKind;
begin
  Result := skCircle;
end;

end.
