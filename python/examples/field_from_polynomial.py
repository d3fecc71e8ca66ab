"""GF(2^8) from the polynomial x^8 + x^4 + x^3 + x + 1 (0x11b), and a code over it."""
from ruxdi import Field, RSCodec

field = Field(8, 0x11B)  # irreducible but not primitive: its primitive element is 3
print(field, "primitive element:", field.primitive)
print("0x53 * 0xca =", hex(field.mul(0x53, 0xCA)), " 1/0x53 =", hex(field.inv(0x53)))
print("3^10 =", field.pow(3, 10), " log_3(", field.exp(10), ") =", field.log(field.exp(10)))

# A codec over this field names its primitive element as the generator.
rs = RSCodec(6, prim=0x11B, generator=field.primitive, fcr=1)
encoded = rs.encode(b"over another field")
damaged = bytearray(encoded)
damaged[0] ^= 1
damaged[5] ^= 2
assert rs.decode(damaged)[0] == b"over another field"

# The code's generator polynomial, (x - 3^1)(x - 3^2)...(x - 3^6), and its roots.
g = [1]
for i in range(6):
    g = field.poly_mul(g, [1, field.exp(1 + i)])
print("generator polynomial:", g, "roots:", field.poly_roots(g))
_, remainder = field.poly_divmod(list(b"over another field") + [0] * 6, g)
assert bytes(remainder).rjust(6, b"\0") == encoded[-6:]

# GF(16) from x^4 + x + 1: elements are 0 ... 15.
small = Field(4, 0b10011)
print("GF(16):", [small.exp(e) for e in range(15)])
