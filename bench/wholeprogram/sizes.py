"""Byte units: decimal for the sizes input shapes are named by, binary for
blocks and tokens."""

MB = 1000 * 1000
GB = 1000 * MB
MIB = 1 << 20
TIB = 1 << 40
